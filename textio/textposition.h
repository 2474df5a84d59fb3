#pragma once
// Lines and columns in a Text, for telling where something was found.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace brasvel::textio
{

// From 1; a column counts characters of the ANSI code page, a double-byte one as one.
struct TextPosition {
    std::int64_t line = 1;
    std::int64_t column = 1;
};

// The position of the byte at `offset` of a Text.
TextPosition PositionInText(std::string_view text, std::int64_t offset);

// The same in the Text of a file, read again from its start as far as `offset`. Throws what reading throws.
TextPosition PositionInFile(const std::filesystem::path& file, std::int64_t offset);

} // namespace brasvel::textio
