/*
 * Reads a size argument as a leading decimal count followed by a unit suffix, matched without
 * regard to case against a fixed table, and returns count times factor.
 */
#include "cli/size.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <string>
#include <utility>

namespace brasvel::cli
{

std::optional<std::int64_t> ParseSize(std::string_view text)
{
    std::int64_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // No digits at all, a zero or a negative count gives nothing: "-5" parses as -5 and is refused
    // here.
    if (error != std::errc() || end == text.data() || count <= 0)
        return std::nullopt;
    std::string unit(end, text.data() + text.size());
    std::transform(unit.begin(), unit.end(), unit.begin(), [](unsigned char c) { return std::toupper(c); });
    constexpr std::int64_t kKi = 1024, kK = 1000;
    static const std::array<std::pair<std::string_view, std::int64_t>, 10> kUnits = {{
        {"", 1},
        {"K", kKi},
        {"KIB", kKi},
        {"KB", kK},
        {"M", kKi * kKi},
        {"MIB", kKi * kKi},
        {"MB", kK * kK},
        {"G", kKi * kKi * kKi},
        {"GIB", kKi * kKi * kKi},
        {"GB", kK * kK * kK},
    }};
    // The suffix must equal a table name exactly: "4k" gives 4 × 1024 = 4096, while "1.5M" leaves
    // ".5M" and gives nothing.
    for (const auto& [name, factor] : kUnits) {
        if (unit == name) {
            // Dividing the maximum first keeps the overflow check from overflowing itself.
            if (count > std::numeric_limits<std::int64_t>::max() / factor)
                return std::nullopt;
            return count * factor;
        }
    }
    return std::nullopt;
}

} // namespace brasvel::cli
