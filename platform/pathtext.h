#pragma once
// Paths held as text (std::string): the bytes the system uses on POSIX; UTF-8 on Windows, whose paths are
// UTF-16, so that a name in any script fits. Every conversion between such text and a path goes through here.

#include <filesystem>
#include <string>
#include <string_view>

namespace brasvel::platform
{

std::filesystem::path PathFromText(std::string_view text);
std::string TextOfPath(const std::filesystem::path& path);

} // namespace brasvel::platform
