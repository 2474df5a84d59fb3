#include "textio/charactersearch.h"

namespace brasvel::textio
{

std::size_t CharacterSearch::Find(std::string_view needle, std::size_t from)
{
    for (;;) {
        const std::size_t hit = FindFrom(m_text, needle, from);
        if (hit == std::string_view::npos || !m_boundaries.IsTrail(hit))
            return hit;
        from = hit + 1;
    }
}

} // namespace brasvel::textio
