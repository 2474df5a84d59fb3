#pragma once
// Searching a Text read block by block: markers that straddle two blocks are found, and every byte is handed
// on, in order, to whoever collects pieces or spans of it.

#include "textio/text.h"
#include "textio/textsource.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace brasvel::textio
{

class TextWindow
{
public:
    // Receives every byte of the Text exactly once, in order, at the latest before the window lets it go.
    using Sink = std::function<void(std::string_view bytes)>;

    TextWindow(TextSource& source, Sink sink);

    // Position of the first occurrence of `needle` at or after `from` that begins on a character of the
    // source's form (in the code page: not on the second byte of a double-byte character, judged from the
    // Text's first byte; in UTF-16: on an even position), or -1 (also for an empty needle).
    // Positions asked must not decrease; bytes before `from` may be handed to the sink meanwhile.
    std::int64_t Find(std::string_view needle, std::int64_t from);

    // Hands the sink every byte before `position` (an occurrence's end at most) not handed on yet.
    void PassUpTo(std::int64_t position);
    // Hands the sink the rest of the Text.
    void PassAll();

private:
    // Lets go of the bytes before `keepFrom` and reads the next block; false at the end of the Text.
    bool ReadMore(std::int64_t keepFrom);
    // Whether a character begins at m_buffer[index], the Text's `position`.
    bool BeginsCharacter(std::size_t index, std::int64_t position);
    std::int64_t End() const { return m_offset + static_cast<std::int64_t>(m_size); }

    TextSource& m_source;
    Sink m_sink;
    std::vector<char> m_buffer;
    std::size_t m_size = 0;    // bytes held
    std::int64_t m_offset = 0; // the Text position of m_buffer[0]
    std::int64_t m_passed = 0; // bytes before this position went to the sink
    bool m_exhausted = false;  // the source has nothing more
    CharBoundaries m_boundaries{{}};
};

} // namespace brasvel::textio
