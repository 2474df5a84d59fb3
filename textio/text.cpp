#include "textio/text.h"

#include "platform/codepage.h"

#include <cstring>
#include <functional>

namespace brasvel::textio {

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
    const void* hit = ::memmem(hay, hayLength, needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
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
    while (m_next < index)
        m_next += IsLeadByte(static_cast<unsigned char>(m_bytes[m_next])) ? 2 : 1;
    return m_next == index + 1;
}

} // namespace brasvel::textio
