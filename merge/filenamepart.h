#pragma once
// The file name part of a path, as the merge list shows it.

#include <string_view>

namespace brasvel::merge
{

// Everything after the last separator; a path with none is its own file name part.
// On POSIX the separator is '/' only; on Windows, where paths reach the core as UTF-8, '\\', '/' and ':'.
std::string_view FileNamePart(std::string_view path);

// POSIX rule: everything after the last '/'. A path's bytes are the system's, never judged by the ANSI code
// page.
std::string_view FileNamePartPosix(std::string_view path);

// Windows rule: everything after the last '\\' or ':' that the lead-byte test, applied to the whole path,
// does not take for the second byte of a double-byte character (C:\淺.txt in 936 gives 淺.txt).
std::string_view FileNamePartWindows(std::string_view path);

} // namespace brasvel::merge
