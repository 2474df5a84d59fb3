#pragma once
// The ANSI code page: the one code page in which the program holds all its text.
// It is process-wide, chosen once at start-up from the locale environment; tests select it directly.

#include <string>
#include <string_view>

namespace brasvel::platform
{

// Selects the code page and its lead-byte set. `language` is the locale's language code ("en", "zh", ...);
// languages whose locales never use double-byte characters get an empty lead-byte set whatever the page.
// Throws std::runtime_error when no converter for the page exists.
void SetAnsiCodePage(unsigned codePage, std::string_view language = {});

// Reads LC_ALL, else LC_CTYPE, else LANG, and selects the matching page.
void SetAnsiCodePageFromEnvironment();

// The page a locale name such as "zh_CN.UTF-8" maps to (1252 for unknown, C, POSIX and empty).
unsigned CodePageForLocale(std::string_view localeName);

unsigned AnsiCodePage();

namespace detail
{
extern bool leadByteSet[256];
}

// Whether the byte is in the lead-byte set of the selected page. Inline: text scans ask it for every byte.
inline bool IsLeadByte(unsigned char byte)
{
    return detail::leadByteSet[byte];
}

// UTF-16 units to ANSI bytes, as the platform's wide-to-multibyte conversion does with no flags:
// best-fit where the page has one, else one '?' per unit of a character the page lacks.
std::string WideToAnsi(std::u16string_view units);

// UTF-8 to ANSI bytes in one pass. Returns false (and leaves `out` unspecified) when `utf8` is not
// well-formed UTF-8 (RFC 3629); unmappable characters are rendered as WideToAnsi renders them.
bool Utf8ToAnsi(std::string_view utf8, std::string& out);

// ANSI bytes to UTF-16 units; bytes that form no character of the page become U+FFFD.
std::u16string AnsiToWide(std::string_view bytes);

} // namespace brasvel::platform
