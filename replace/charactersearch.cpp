#include "replace/charactersearch.h"

#include "platform/codepage.h"
#include "textio/text.h"

#include <cassert>

namespace brasvel::replace
{

CharacterSearch::CharacterSearch(std::string_view text) : m_text(text)
{
    for (unsigned byte = 0; byte < m_lead.size(); ++byte) {
        m_lead[byte] = platform::IsLeadByte(static_cast<unsigned char>(byte));
        m_anyLead = m_anyLead || m_lead[byte];
    }
}

std::size_t CharacterSearch::Find(std::string_view needle, std::size_t from)
{
    assert(from >= m_start);
    for (;;) {
        const std::size_t hit = textio::FindFrom(m_text, needle, from);
        if (hit == std::string_view::npos || !m_anyLead || !IsTrail(hit))
            return hit;
        from = hit + 1;
    }
}

bool CharacterSearch::IsTrail(std::size_t index)
{
    // A byte outside the lead-byte set always ends a character, so the lead-set bytes right before `index`
    // begin on a character start (or on m_start) and pair up from there.
    std::size_t runStart = index;
    while (runStart > m_start && m_lead[static_cast<unsigned char>(m_text[runStart - 1])])
        --runStart;
    const bool trail = (index - runStart) % 2 == 1;
    m_start = trail ? index + 1 : index;
    return trail;
}

} // namespace brasvel::replace
