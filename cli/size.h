#pragma once
// Sizes as the command line gives them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace brasvel::cli
{

// A positive byte count with an optional unit, as `split` reads it: K, M, G (or KiB, MiB, GiB) are powers of
// 1024, KB, MB, GB powers of 1000; the letters in either case. Nothing when it is not one, is 0 or is too
// large.
std::optional<std::int64_t> ParseSize(std::string_view text);

} // namespace brasvel::cli
