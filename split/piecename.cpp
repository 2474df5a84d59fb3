/*
 * Builds piece file names from the input path: the path, '_', a number padded with zeros to a
 * width, and the extension found by ExtensionOf, whose separator test depends on PathStyle.
 */
#include "split/piecename.h"

#include "platform/pathtext.h"

#include "textio/text.h"

#include <algorithm>

namespace brasvel::split
{

std::string ExtensionOf(std::string_view path, PathStyle style)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    const std::string_view extension = path.substr(dot);
    if (style == PathStyle::Posix)
        return extension.find('/') == std::string_view::npos ? std::string(extension) : std::string();
    if (style == PathStyle::WindowsUtf8)
        return extension.find_first_of("\\/:") == std::string_view::npos ? std::string(extension)
                                                                         : std::string();

    if (extension.find(':') != std::string_view::npos)
        return {};
    // A backslash may be the second byte of a double-byte character, which separates nothing.
    textio::CharBoundaries boundaries(path);
    // Only bytes after the dot are checked, but the boundaries are judged from the path's start.
    for (std::size_t i = dot + 1; i < path.size(); ++i) {
        if (path[i] == '\\' && !boundaries.IsTrail(i))
            return {};
    }
    return std::string(extension);
}

std::filesystem::path PieceFileName(std::string_view inputPath, std::int64_t number, int digits)
{
    std::string name(inputPath);
    name += '_';
    const std::string decimal = std::to_string(number);
    // Digits 3 and number 7 give "_007"; a number wider than digits is written whole.
    if (digits > static_cast<int>(decimal.size()))
        name.append(static_cast<std::size_t>(digits) - decimal.size(), '0');
    name += decimal;
    name += ExtensionOf(inputPath);
    return platform::PathFromText(name);
}

bool IsTextExtension(std::string_view extension)
{
    return std::find(TextExtensions.begin(), TextExtensions.end(), extension) != TextExtensions.end();
}

} // namespace brasvel::split
