#include "textio/text.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace brasvel::textio
{

using platform::IsLeadByte;

std::string_view UpToFirstNul(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

std::size_t FindFrom(std::string_view text, std::string_view needle, std::size_t start)
{
    if (needle.empty() || needle.size() > text.size() || start > text.size() - needle.size())
        return std::string_view::npos;
    const char* hay = text.data() + start;
    const std::size_t hayLength = text.size() - start;
#ifdef _WIN32
    // No memmem in Windows' C library.
    const char* hit =
        std::search(hay, hay + hayLength, std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
    return hit != hay + hayLength ? static_cast<std::size_t>(hit - text.data()) : std::string_view::npos;
#else
    const void* hit = ::memmem(hay, hayLength, needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
               : std::string_view::npos;
#endif
}

ByteKind ByteKindAt(std::string_view bytes, std::size_t index)
{
    std::size_t leadsBefore = 0;
    for (std::size_t i = index; i > 0 && IsLeadByte(static_cast<unsigned char>(bytes[i - 1])); --i)
        ++leadsBefore;
    if (leadsBefore % 2 == 1)
        return ByteKind::Trail;
    return IsLeadByte(static_cast<unsigned char>(bytes[index])) ? ByteKind::Lead : ByteKind::Single;
}

bool CharBoundaries::IsTrail(std::size_t index)
{
    // A byte outside the lead-byte set always ends a character, so the lead-set bytes right before `index`
    // begin on a character start (or on m_start) and pair up from there.
    std::size_t runStart = index;
    while (runStart > m_start && IsLeadByte(static_cast<unsigned char>(m_bytes[runStart - 1])))
        --runStart;
    std::size_t leads = index - runStart;
    // A run back to a first byte that ends a character begun earlier starts one byte later.
    if (runStart == m_start && m_startIsTrail)
        ++leads;
    const bool trail = leads % 2 == 1;
    // Keep the character's first byte, not the byte after it: the same position may be asked again.
    if (index > m_start || !m_startIsTrail) {
        m_start = trail ? index - 1 : index;
        m_startIsTrail = false;
    }
    return trail;
}

} // namespace brasvel::textio
