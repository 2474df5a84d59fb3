#pragma once
// Searching a text for a needle only where it begins on a character.

#include "textio/characterform.h"
#include "textio/text.h"

#include <cstddef>
#include <string_view>

namespace brasvel::textio
{

// Finds occurrences that begin on a character of `form` (in the code page: not on the second byte of a
// double-byte character; in UTF-16: on an even position, the text being a whole file), for increasing
// positions of one text; linear over the whole text however many candidates it refuses. In UTF-8 a
// well-formed needle can only begin on a character.
class CharacterSearch
{
public:
    explicit CharacterSearch(std::string_view text, CharacterForm form = CharacterForm::CodePage)
        : CharacterSearch(text, form, false, false)
    {
    }
    // `text` continues a longer one, read in blocks: `startsOnTrail` says that its first byte is the second
    // byte of a double-byte character begun before it (what OnTrail said of that position), `oddStart` that
    // it begins at an odd position of a UTF-16 file.
    CharacterSearch(std::string_view text, CharacterForm form, bool startsOnTrail, bool oddStart);

    // Position (from 0) of the first such occurrence of `needle` at or after `from`, or npos (also for an
    // empty needle). `from` must not lie before an occurrence found earlier nor before the last restart.
    std::size_t Find(std::string_view needle, std::size_t from);

    // Judges the bytes from `position` on as if the text began there.
    void RestartAt(std::size_t position)
    {
        m_start = position;
        m_startIsTrail = false;
    }

    // In the code page: whether `position` (at most the text's size) is the second byte of a double-byte
    // character, as Find judges it; what the next block of the text starts with. The same order as Find.
    bool OnTrail(std::size_t position) { return m_form == CharacterForm::CodePage && IsTrail(position); }

private:
    // CharBoundaries::IsTrail, with the run of lead-set bytes before `index` measured many bytes at a time:
    // in Chinese text nearly every byte is in the lead-byte set.
    bool IsTrail(std::size_t index);
    std::size_t LeadRunStart(std::size_t index) const;
    std::size_t FindBytes(std::string_view needle, std::size_t from) const;

    std::string_view m_text;
    CharacterForm m_form;
    bool m_oddStart = false;
    std::size_t m_start = 0; // a known character start, or the first byte if m_startIsTrail
    bool m_startIsTrail = false;
    // The lead-byte set as up to two ranges of bytes [low, low + span]; m_ranges < 0 when it is no such set.
    int m_ranges = 0;
    unsigned char m_low[2] = {};
    unsigned char m_span[2] = {};
};

} // namespace brasvel::textio
