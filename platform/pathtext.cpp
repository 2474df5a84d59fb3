#include "platform/pathtext.h"

namespace brasvel::platform
{

// A plain narrow string would reach a Windows path through the C library's locale, not as UTF-8.
std::filesystem::path PathFromText(std::string_view text)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(std::string(text));
#endif
}

std::string TextOfPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    return path.native();
#endif
}

} // namespace brasvel::platform
