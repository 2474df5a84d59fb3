#pragma once
// The ANSI code page: the one code page in which the program holds all its text.
// It is process-wide, chosen once at start-up from the locale environment; tests select it directly.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace brasvel::platform
{

// Selects the code page and its lead-byte set. `language` is the locale's language code ("en", "zh", ...);
// languages whose locales never use double-byte characters get an empty lead-byte set whatever the page.
// Throws std::runtime_error when no converter for the page exists.
void SetAnsiCodePage(unsigned codePage, std::string_view language = {});

// Selects the system's page: on Windows the ANSI code page the system runs with (GetACP) and the user's
// language; elsewhere the page of LC_ALL, else LC_CTYPE, else LANG.
void SetAnsiCodePageFromEnvironment();

// The page a locale name such as "zh_CN.UTF-8" maps to (1252 for unknown, C, POSIX and empty).
unsigned CodePageForLocale(std::string_view localeName);

unsigned AnsiCodePage();

namespace detail
{
extern bool leadByteSet[256];
// The most source and target units one conversion call gets (0: the default of 64 Mi). Tests lower it.
void SetConversionSlice(std::size_t units);
} // namespace detail

// Whether the byte is in the lead-byte set of the selected page. Inline: text scans ask it for every byte.
inline bool IsLeadByte(unsigned char byte)
{
    return detail::leadByteSet[byte];
}

// UTF-16 units to ANSI bytes, as the platform's wide-to-multibyte conversion does with no flags:
// best-fit where the page has one, else one '?' per unit of a character the page lacks. A best fit that
// would be a control byte for a character that is not one counts as none.
std::string WideToAnsi(std::u16string_view units);

// Characters that a conversion to the ANSI code page could not write as themselves.
struct ConversionLosses {
    struct Count {
        std::int64_t characters = 0;
        char32_t first = 0;        // the first of them
        std::int64_t firstAt = -1; // where its bytes begin in the output
    };
    Count questionMarks; // the page lacks them: one '?' for each UTF-16 unit
    Count bestFit;       // written as a look-alike of the page
    bool Any() const { return questionMarks.characters > 0 || bestFit.characters > 0; }
};

// UTF-8 to ANSI bytes in one pass. Returns false (and leaves `out` unspecified) when `utf8` is not
// well-formed UTF-8 (RFC 3629); unmappable characters are rendered as WideToAnsi renders them, and
// counted in `losses` if given.
bool Utf8ToAnsi(std::string_view utf8, std::string& out, ConversionLosses* losses = nullptr);

// Whether `bytes` begin with one well-formed UTF-8 character (RFC 3629); false for an empty string.
bool StartsWithUtf8Character(std::string_view bytes);

// ANSI bytes to UTF-16 units; bytes that form no character of the page become U+FFFD.
std::u16string AnsiToWide(std::string_view bytes);

// A conversion to the ANSI code page fed piece by piece, giving what WideToAnsi and Utf8ToAnsi give for the
// whole: a character or surrogate pair cut between two pieces comes out whole. No call hands the converter
// more than the pieces it is given, so any length converts. Not shared between threads.
class AnsiEncoder
{
public:
    enum class From { Utf8, Utf16 };
    enum class Result {
        SourceUsed, // all of the source is taken; with `last`, everything is written out too
        TargetFull, // call again with more room
        Malformed,  // the UTF-8 input is not well-formed (truncated at its end included)
    };

    explicit AnsiEncoder(From from);
    ~AnsiEncoder();
    AnsiEncoder(const AnsiEncoder&) = delete;
    AnsiEncoder& operator=(const AnsiEncoder&) = delete;

    // Converts from `source` into `target`, advancing both. `last` says that no input follows the source.
    Result Convert(const char*& source, const char* sourceEnd, char*& target, char* targetEnd, bool last);
    Result Convert(const char16_t*& source, const char16_t* sourceEnd, char*& target, char* targetEnd,
                   bool last);

    // What the conversion so far could not write as itself; positions count every byte output.
    const ConversionLosses& Losses() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace brasvel::platform
