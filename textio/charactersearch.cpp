#include "textio/charactersearch.h"

namespace brasvel::textio
{

std::size_t CharacterSearch::Find(std::string_view needle, std::size_t from)
{
    for (;;) {
        const std::size_t hit = FindFrom(m_text, needle, from);
        if (hit == std::string_view::npos)
            return hit;
        if (m_form == CharacterForm::Utf8 ||
            (m_form == CharacterForm::Utf16 && (hit + m_oddStart) % 2 == 0) ||
            (m_form == CharacterForm::CodePage && !m_boundaries.IsTrail(hit)))
            return hit;
        from = hit + 1;
    }
}

} // namespace brasvel::textio
