#pragma once
// The texts the benchmark programs work on.

#include <cstddef>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace bench
{

constexpr std::size_t kMB = 1000 * 1000;

// `unit` over and over, cut to `size`.
inline std::string Repeat(std::string_view unit, std::size_t size)
{
    std::string text;
    text.reserve(size + unit.size());
    while (text.size() < size)
        text.append(unit);
    text.resize(size);
    return text;
}

// GBK Chinese prose of whole characters: the common range, a full-width comma or a CRLF now and then.
inline std::string GbkText(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text;
    text.reserve(size + 2);
    while (text.size() < size) {
        const unsigned r = random();
        if (r % 50 == 0) {
            text.append(r % 100 == 0 ? "\r\n" : "\xA3\xAC");
        } else {
            text.push_back(static_cast<char>(0xB0 + r % 0x28));
            text.push_back(static_cast<char>(0xA1 + (r >> 8) % 0x5E));
        }
    }
    text.resize(size - size % 2);
    return text;
}

// A case made once per kind and size for the whole run, by make(kind, size).
template <typename Case, typename Make>
const Case& Cached(const std::string& kind, std::size_t size, Make make)
{
    static std::map<std::pair<std::string, std::size_t>, Case> cases;
    auto [it, fresh] = cases.try_emplace({kind, size});
    if (fresh)
        it->second = make(kind, size);
    return it->second;
}

} // namespace bench
