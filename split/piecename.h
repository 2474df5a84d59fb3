#pragma once
// Names of the piece files: "<input path>_<number><input's extension>", next to the input.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace brasvel::split
{

// Extensions whose files are cut as text, never inside a double-byte character; letter case counts.
inline constexpr std::array<std::string_view, 7> TextExtensions = {".txt",   ".css", ".xml", ".html",
                                                                   ".shtml", ".js",  ".htm"};

// Which characters end the search for an extension.
enum class PathStyle {
    Posix,       // '/'
    Windows,     // '\\' (unless it is the second byte of a double-byte character of the whole path) and ':',
                 // in a path of ANSI bytes
    WindowsUtf8, // '\\', '/' and ':' in a UTF-8 path, where no byte of a character but its first can be one
};

// Paths reach the core as UTF-8 on Windows (see platform/pathtext.h).
#ifdef _WIN32
inline constexpr PathStyle NativePathStyle = PathStyle::WindowsUtf8;
#else
inline constexpr PathStyle NativePathStyle = PathStyle::Posix;
#endif

// The extension of a path: from its last '.' to the end; empty when there is no dot or a separator comes
// after the last one. "a/b.tar.gz" -> ".gz", "a/my.docs/readme" -> "", "notes." -> ".", ".txt" -> ".txt".
std::string ExtensionOf(std::string_view path, PathStyle style = NativePathStyle);

// "%s_%d%s": the input path, '_', the piece number from 1 in decimal, the input's extension; with
// `digits`, "%s_%0*d%s". The path is made from the text unchanged (see platform/pathtext.h).
std::filesystem::path PieceFileName(std::string_view inputPath, std::int64_t number, int digits = 0);

// Whether the extension is one of TextExtensions exactly.
bool IsTextExtension(std::string_view extension);

} // namespace brasvel::split
