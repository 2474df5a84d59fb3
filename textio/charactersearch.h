#pragma once
// Searching a Text for a needle only where it begins on a character of the ANSI code page.

#include "textio/text.h"

#include <cstddef>
#include <string_view>

namespace brasvel::textio
{

// Finds occurrences that do not begin on the second byte of a double-byte character, for increasing
// positions of one text; linear over the whole text however many candidates it refuses.
class CharacterSearch
{
public:
    explicit CharacterSearch(std::string_view text) : m_text(text), m_boundaries(text) {}

    // Position (from 0) of the first such occurrence of `needle` at or after `from`, or npos (also for an
    // empty needle). `from` must not lie before an occurrence found earlier nor before the last restart.
    std::size_t Find(std::string_view needle, std::size_t from);

    // Judges the bytes from `position` on as if the text began there.
    void RestartAt(std::size_t position) { m_boundaries.RestartAt(position); }

private:
    std::string_view m_text;
    CharBoundaries m_boundaries;
};

} // namespace brasvel::textio
