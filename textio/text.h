#pragma once
// Text: bytes in the ANSI code page, and the two helpers every operation on it shares.

#include <cstddef>
#include <string>
#include <string_view>

namespace brasvel::textio
{

// A Text may hold NUL bytes; operations that measure it to its first NUL say so.
using Text = std::string;

// The bytes before the first NUL.
std::string_view UpToFirstNul(std::string_view text);

// Position (from 0) of the first occurrence of `needle` that begins at or after `start`, byte for byte.
// npos when there is none, when `needle` is empty, or when `start` lies beyond the last place it fits.
// Knows nothing of double-byte characters: a match may begin on a second byte.
std::size_t FindFrom(std::string_view text, std::string_view needle, std::size_t start);

enum class ByteKind { Single, Lead, Trail };

// The lead-byte test: what the byte at `index` is, judged from `bytes` alone by counting back over
// lead-set bytes. Costs the length of that run; use CharBoundaries to walk a long text.
ByteKind ByteKindAt(std::string_view bytes, std::size_t index);

// The lead-byte test for increasing positions of one text, carrying the state forward: a question counts
// back no further than the last character start already known, so all of them together cost the text's
// length, and a question after a byte outside the lead-byte set costs nothing. A text read in blocks is
// judged block by block: IsTrail at a block's first byte (or end) starts the next block's.
class CharBoundaries
{
public:
    // `startsOnTrail`: the first byte is the second byte of a character begun before `bytes`.
    explicit CharBoundaries(std::string_view bytes, bool startsOnTrail = false)
        : m_bytes(bytes), m_startIsTrail(startsOnTrail)
    {
    }
    // Whether `index` is the second byte of a double-byte character; for index == size, whether a byte
    // there would be (so whether the last byte is a lead byte). Positions must not decrease, nor lie before
    // the last restart or slide.
    bool IsTrail(std::size_t index);
    // Judges the bytes from `position` on as if the string began there.
    void RestartAt(std::size_t position)
    {
        m_start = position;
        m_startIsTrail = false;
    }

private:
    std::string_view m_bytes;
    std::size_t m_start = 0; // a known character start, or the first byte if m_startIsTrail; nothing before
                             // it is looked at
    bool m_startIsTrail = false;
};

} // namespace brasvel::textio
