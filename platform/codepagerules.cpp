#include "platform/codepagerules.h"

#include "platform/codepage.h"

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <iterator>
#include <string>

namespace brasvel::platform
{

bool detail::leadByteSet[256] = {};

namespace
{

// Large inputs are converted in slices so that no length ever nears a 32-bit count: every call gets at
// most this many units. Tests lower it to cross many call boundaries.
constexpr std::size_t kDefaultSlice = std::size_t{64} << 20;
std::atomic<std::size_t> slice{kDefaultSlice};

bool LanguageWithoutLeadBytes(std::string_view language)
{
    static constexpr std::string_view kLanguages[] = {"C",  "POSIX", "da", "de", "en", "es", "fi", "fr",
                                                      "it", "nl",    "no", "nb", "nn", "pt", "sv"};
    return std::find(std::begin(kLanguages), std::end(kLanguages), language) != std::end(kLanguages);
}

std::string_view TerritoryOf(std::string_view localeName)
{
    const auto underscore = localeName.find('_');
    if (underscore == std::string_view::npos)
        return {};
    const auto rest = localeName.substr(underscore + 1);
    return rest.substr(0, rest.find_first_of(".@"));
}

} // namespace

std::size_t detail::ConversionSlice()
{
    return slice.load(std::memory_order_relaxed);
}

void detail::SetConversionSlice(std::size_t units)
{
    slice.store(units == 0 ? kDefaultSlice : units, std::memory_order_relaxed);
}

std::array<bool, 256> detail::LeadBytesOf(unsigned codePage)
{
    std::array<bool, 256> set{};
    auto mark = [&set](int from, int to) { std::fill(set.begin() + from, set.begin() + to + 1, true); };
    switch (codePage) {
    case 932:
        mark(0x81, 0x9F);
        mark(0xE0, 0xFC);
        break;
    case 936:
    case 949:
    case 950:
        mark(0x81, 0xFE);
        break;
    default:
        break;
    }
    return set;
}

void detail::SelectLeadBytes(const std::array<bool, 256>& set, std::string_view language)
{
    const std::array<bool, 256> chosen = LanguageWithoutLeadBytes(language) ? std::array<bool, 256>{} : set;
    std::copy(chosen.begin(), chosen.end(), leadByteSet);
}

std::string_view detail::LanguageOf(std::string_view localeName)
{
    return localeName.substr(0, localeName.find_first_of("_-.@"));
}

unsigned CodePageForLocale(std::string_view localeName)
{
    const std::string_view lang = detail::LanguageOf(localeName);
    const std::string_view territory = TerritoryOf(localeName);
    auto in = [](std::string_view value, std::initializer_list<std::string_view> list) {
        return std::find(list.begin(), list.end(), value) != list.end();
    };
    if (lang == "zh")
        return in(territory, {"TW", "HK", "MO"}) ? 950 : 936;
    if (lang == "ja")
        return 932;
    if (lang == "ko")
        return 949;
    if (lang == "th")
        return 874;
    if (in(lang, {"cs", "hu", "pl", "ro", "sk", "sl", "hr", "sq", "bs", "hsb", "dsb"}))
        return 1250;
    if (in(lang, {"ru", "uk", "be", "bg", "mk", "sr", "kk", "ky", "tt", "mn", "ba", "sah", "tg", "uz"}))
        return 1251;
    if (lang == "el")
        return 1253;
    if (in(lang, {"tr", "az"}))
        return 1254;
    if (lang == "he" || lang == "iw")
        return 1255;
    if (in(lang, {"ar", "fa", "ur"}))
        return 1256;
    if (in(lang, {"et", "lv", "lt"}))
        return 1257;
    if (lang == "vi")
        return 1258;
    return 1252;
}

// ---- Whole texts, through the streaming encoder

std::string WideToAnsi(std::u16string_view units)
{
    // No page of the program's takes more than two bytes for a unit.
    std::string out(units.size() * 2 + 16, '\0');
    AnsiEncoder encoder(AnsiEncoder::From::Utf16);
    const char16_t* source = units.data();
    char* target = out.data();
    encoder.Convert(source, units.data() + units.size(), target, out.data() + out.size(), true);
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
}

bool Utf8ToAnsi(std::string_view utf8, std::string& out, ConversionLosses* losses)
{
    // Every character of well-formed UTF-8 takes at most as many bytes in an ANSI page. Text in the ANSI
    // page itself rarely gets far as UTF-8, so a small first slice is tried before sizing for the whole.
    constexpr std::size_t kProbe = std::size_t{64} << 10;
    out.assign(std::min(utf8.size(), kProbe) + 16, '\0');
    AnsiEncoder encoder(AnsiEncoder::From::Utf8);
    const char* source = utf8.data();
    std::size_t used = 0;
    for (;;) {
        char* target = out.data() + used;
        const AnsiEncoder::Result result =
            encoder.Convert(source, utf8.data() + utf8.size(), target, out.data() + out.size(), true);
        used = static_cast<std::size_t>(target - out.data());
        if (result == AnsiEncoder::Result::Malformed)
            return false;
        if (result == AnsiEncoder::Result::SourceUsed)
            break;
        out.resize(std::max(out.size() + out.size() / 2, utf8.size() + 16));
    }
    out.resize(used);
    if (losses)
        *losses = encoder.Losses();
    return true;
}

} // namespace brasvel::platform
