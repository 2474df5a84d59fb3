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
        : m_text(text), m_form(form), m_boundaries(text)
    {
    }
    // `text` continues a longer one, read in blocks: `startsOnTrail` says that its first byte is the second
    // byte of a double-byte character begun before it (what OnTrail said of that position), `oddStart` that
    // it begins at an odd position of a UTF-16 file.
    CharacterSearch(std::string_view text, CharacterForm form, bool startsOnTrail, bool oddStart)
        : m_text(text), m_form(form), m_boundaries(text, startsOnTrail), m_oddStart(oddStart)
    {
    }

    // Position (from 0) of the first such occurrence of `needle` at or after `from`, or npos (also for an
    // empty needle). `from` must not lie before an occurrence found earlier nor before the last restart.
    std::size_t Find(std::string_view needle, std::size_t from);

    // Judges the bytes from `position` on as if the text began there.
    void RestartAt(std::size_t position) { m_boundaries.RestartAt(position); }

    // In the code page: whether `position` (at most the text's size) is the second byte of a double-byte
    // character, as Find judges it; what the next block of the text starts with. The same order as Find.
    bool OnTrail(std::size_t position)
    {
        return m_form == CharacterForm::CodePage && m_boundaries.IsTrail(position);
    }

private:
    std::string_view m_text;
    CharacterForm m_form;
    CharBoundaries m_boundaries;
    bool m_oddStart = false;
};

} // namespace brasvel::textio
