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

// Which characters end the search for an extension: '/' on POSIX; '\\' (unless it is the second byte
// of a double-byte character of the whole path) and ':' on Windows.
enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle NativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle NativePathStyle = PathStyle::Posix;
#endif

// The extension of a path: from its last '.' to the end; empty when there is no dot or a separator comes
// after the last one. "a/b.tar.gz" -> ".gz", "a/my.docs/readme" -> "", "notes." -> ".", ".txt" -> ".txt".
std::string ExtensionOf(std::string_view path, PathStyle style = NativePathStyle);

// "%s_%d%s": the input path, '_', the piece number from 1 in decimal, the input's extension.
// The path is made from the bytes unchanged.
std::filesystem::path PieceFileName(std::string_view inputPath, std::int64_t number);

// Whether the extension is one of TextExtensions exactly.
bool IsTextExtension(std::string_view extension);

} // namespace brasvel::split
