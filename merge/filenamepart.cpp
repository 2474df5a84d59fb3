/*
 * Splits off the file name part of a path. A Windows build cuts after the last '\\', '/' or ':'
 * byte, and POSIX cuts after the last '/'. The explicit Windows rule skips a '\\' or ':' byte that
 * the lead-byte test takes for a second byte.
 */
#include "merge/filenamepart.h"

#include "textio/text.h"

namespace brasvel::merge
{

std::string_view FileNamePart(std::string_view path)
{
#ifdef _WIN32
    // No byte of a UTF-8 character but its first is a separator.
    const std::size_t separator = path.find_last_of("\\/:");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
#else
    return FileNamePartPosix(path);
#endif
}

std::string_view FileNamePartPosix(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view FileNamePartWindows(std::string_view path)
{
    std::size_t nameStart = 0;
    textio::CharBoundaries boundaries(path);
    for (std::size_t i = 0; i < path.size(); ++i) {
        // The loop keeps the last qualifying separator, so a trail byte equal to '\\' in 936 never
        // moves the start.
        if ((path[i] == '\\' || path[i] == ':') && !boundaries.IsTrail(i))
            nameStart = i + 1;
    }
    return path.substr(nameStart);
}

} // namespace brasvel::merge
