#pragma once
// What every platform's code page source shares: the locale rules and the per-call bound. Not for use
// outside platform/.

#include <array>
#include <cstddef>
#include <string_view>

namespace brasvel::platform::detail
{

// The most source units one system or library conversion call gets.
std::size_t ConversionSlice();

// The lead-byte ranges of the double-byte pages (932, 936, 949, 950); empty for every other page.
std::array<bool, 256> LeadBytesOf(unsigned codePage);

// Selects `set` as the lead-byte set, or an empty one for a language whose locales never use double-byte
// characters.
void SelectLeadBytes(const std::array<bool, 256>& set, std::string_view language);

// "zh_CN.UTF-8" -> "zh"; "zh-CN" -> "zh".
std::string_view LanguageOf(std::string_view localeName);

} // namespace brasvel::platform::detail
