// The ANSI code page on Windows: the system's own conversions are the reference.
#include "platform/codepage.h"

#include "platform/codepagerules.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace brasvel::platform
{

namespace
{

using detail::ConversionSlice;

struct AnsiState {
    unsigned codePage = 1252;
    unsigned maxCharSize = 1;
    std::array<bool, 256> pageLeadBytes{}; // the page's own, whatever the language
};

AnsiState& State()
{
    static AnsiState state;
    return state;
}

int Count(std::size_t units)
{
    return static_cast<int>(units);
}

bool IsControlByte(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

bool IsControlCharacter(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Appends the strict UTF-16 form of well-formed UTF-8; false for anything else (overlong forms, surrogates,
// truncated sequences).
bool AppendUtf8AsWide(std::string_view utf8, std::u16string& out)
{
    if (utf8.empty())
        return true;
    const int size =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), Count(utf8.size()), nullptr, 0);
    if (size <= 0)
        return false;
    const std::size_t old = out.size();
    out.resize(old + static_cast<std::size_t>(size));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), Count(utf8.size()),
                          reinterpret_cast<wchar_t*>(out.data() + old), size);
    return true;
}

// The bytes at the end of `utf8` that begin a character still missing some of its bytes.
std::size_t IncompleteUtf8Tail(std::string_view utf8)
{
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, utf8.size()); ++back) {
        const auto byte = static_cast<unsigned char>(utf8[utf8.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// The page's bytes for `units`, and whether the page's default character stood in for any of them.
std::string ToPage(std::u16string_view units, DWORD flags, bool& usedDefault)
{
    std::string bytes(units.size() * State().maxCharSize, '\0');
    BOOL defaulted = FALSE;
    const int size =
        ::WideCharToMultiByte(State().codePage, flags, reinterpret_cast<const wchar_t*>(units.data()),
                              Count(units.size()), bytes.data(), Count(bytes.size()), nullptr, &defaulted);
    if (size <= 0 && !units.empty())
        throw std::runtime_error("WideCharToMultiByte failed: " + std::to_string(::GetLastError()));
    bytes.resize(static_cast<std::size_t>(size));
    usedDefault = defaulted != FALSE;
    return bytes;
}

} // namespace

void SetAnsiCodePage(unsigned codePage, std::string_view language)
{
    CPINFO info{};
    // The program's Text has characters of one or two bytes only.
    if (!::IsValidCodePage(codePage) || !::GetCPInfo(codePage, &info) || info.MaxCharSize > 2)
        throw std::runtime_error("No converter for code page " + std::to_string(codePage));
    AnsiState& state = State();
    state.codePage = codePage;
    state.maxCharSize = info.MaxCharSize;
    for (unsigned byte = 0; byte < 256; ++byte)
        state.pageLeadBytes[byte] = ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(byte)) != FALSE;
    detail::SelectLeadBytes(state.pageLeadBytes, language);
}

void SetAnsiCodePageFromEnvironment()
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    std::string locale;
    if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0) {
        for (const wchar_t* c = name; *c; ++c)
            locale += *c < 0x80 ? static_cast<char>(*c == L'-' ? '_' : *c) : '?';
    }
    try {
        SetAnsiCodePage(::GetACP(), detail::LanguageOf(locale));
    } catch (const std::runtime_error&) {
        // A system that runs on UTF-8 (a beta option of Windows 10 and later) has no double-byte page: the
        // one of the user's locale stands in.
        SetAnsiCodePage(CodePageForLocale(locale), detail::LanguageOf(locale));
    }
}

unsigned AnsiCodePage()
{
    return State().codePage;
}

bool StartsWithUtf8Character(std::string_view bytes)
{
    if (bytes.empty())
        return false;
    const auto first = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = first < 0x80    ? 1
                               : first >= 0xF0 ? 4
                               : first >= 0xE0 ? 3
                               : first >= 0xC0 ? 2
                                               : 0;
    if (length == 0 || bytes.size() < length)
        return false;
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), Count(length), nullptr, 0) > 0;
}

std::u16string AnsiToWide(std::string_view bytes)
{
    const AnsiState& state = State();
    std::u16string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t size = std::min(bytes.size() - at, ConversionSlice());
        if (at + size < bytes.size()) {
            // A slice ends after a whole character: the lead bytes before its end pair up from the last byte
            // that is no lead byte (that one ends a character), or from the slice's start.
            std::size_t leads = 0;
            while (leads < size &&
                   state.pageLeadBytes[static_cast<unsigned char>(bytes[at + size - 1 - leads])])
                ++leads;
            if (leads % 2 == 1)
                ++size;
        }
        const int units =
            ::MultiByteToWideChar(state.codePage, 0, bytes.data() + at, Count(size), nullptr, 0);
        const std::size_t old = out.size();
        out.resize(old + static_cast<std::size_t>(std::max(units, 0)));
        ::MultiByteToWideChar(state.codePage, 0, bytes.data() + at, Count(size),
                              reinterpret_cast<wchar_t*>(out.data() + old), units);
        at += size;
    }
    return out;
}

// ---- AnsiEncoder

struct AnsiEncoder::State {
    From from;
    std::string utf8Tail;         // the first bytes of a character whose rest comes with the next piece
    std::u16string highSurrogate; // one whose low surrogate may come with the next piece
    std::u16string units;         // the slice under way, as UTF-16
    std::string pending;          // converted bytes that did not fit the target yet
    std::size_t pendingAt = 0;
    ConversionLosses losses;
    std::int64_t produced = 0; // bytes converted so far, pending ones included

    void Lose(ConversionLosses::Count& count, char32_t character)
    {
        if (count.characters++ == 0) {
            count.first = character;
            count.firstAt = produced;
        }
    }

    void Emit(const std::string& bytes)
    {
        pending += bytes;
        produced += static_cast<std::int64_t>(bytes.size());
    }

    // Converts with the plain conversion, counting each character the page has no exact form for.
    void Encode(std::u16string_view text)
    {
        bool usedDefault = false;
        // Most text has an exact form for every character: one call tells.
        std::string exact = ToPage(text, WC_NO_BEST_FIT_CHARS, usedDefault);
        if (!usedDefault) {
            Emit(exact);
            return;
        }
        constexpr std::size_t kRun = 64;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t size = std::min(kRun, text.size() - at);
            if (at + size < text.size() && IsHighSurrogate(text[at + size - 1]) &&
                IsLowSurrogate(text[at + size]))
                ++size;
            const std::u16string_view run = text.substr(at, size);
            exact = ToPage(run, WC_NO_BEST_FIT_CHARS, usedDefault);
            if (usedDefault)
                EncodeEach(run);
            else
                Emit(exact);
            at += size;
        }
    }

    void EncodeEach(std::u16string_view run)
    {
        for (std::size_t at = 0; at < run.size();) {
            const bool pair = at + 1 < run.size() && IsHighSurrogate(run[at]) && IsLowSurrogate(run[at + 1]);
            const std::u16string_view character = run.substr(at, pair ? 2 : 1);
            const char32_t code =
                pair ? 0x10000 + ((char32_t{run[at]} - 0xD800) << 10) + (run[at + 1] - 0xDC00) : run[at];
            at += character.size();
            bool usedDefault = false;
            std::string bytes = ToPage(character, WC_NO_BEST_FIT_CHARS, usedDefault);
            if (!usedDefault) {
                Emit(bytes);
                continue;
            }
            bytes = ToPage(character, 0, usedDefault);
            // A look-alike that is a control byte is none: an arrow must not become an escape character.
            if (!usedDefault && bytes.size() == 1 && IsControlByte(static_cast<unsigned char>(bytes[0])) &&
                !IsControlCharacter(code)) {
                usedDefault = true;
                bytes = "?";
            }
            Lose(usedDefault ? losses.questionMarks : losses.bestFit, code);
            Emit(bytes);
        }
    }

    // Hands out what fits; whether all of it did.
    bool Flush(char*& target, char* targetEnd)
    {
        const std::size_t size =
            std::min(pending.size() - pendingAt, static_cast<std::size_t>(targetEnd - target));
        std::copy_n(pending.data() + pendingAt, size, target);
        target += size;
        pendingAt += size;
        if (pendingAt < pending.size())
            return false;
        pending.clear();
        pendingAt = 0;
        return true;
    }

    template <typename In, typename Take>
    Result Run(const In*& source, const In* sourceEnd, char*& target, char* targetEnd, bool last, Take take)
    {
        for (;;) {
            if (!Flush(target, targetEnd))
                return Result::TargetFull;
            if (source == sourceEnd) {
                if (!last)
                    return Result::SourceUsed;
                if (!utf8Tail.empty())
                    return Result::Malformed;
                if (highSurrogate.empty())
                    return Result::SourceUsed;
                Encode(std::exchange(highSurrogate, {}));
                continue;
            }
            const std::size_t size =
                std::min(static_cast<std::size_t>(sourceEnd - source), ConversionSlice());
            const std::basic_string_view<In> piece(source, size);
            source += size;
            units.clear();
            if (!take(piece, last && source == sourceEnd))
                return Result::Malformed;
            Encode(units);
        }
    }
};

AnsiEncoder::AnsiEncoder(From from) : m_state(std::make_unique<State>())
{
    m_state->from = from;
}

AnsiEncoder::~AnsiEncoder() = default;

const ConversionLosses& AnsiEncoder::Losses() const
{
    return m_state->losses;
}

AnsiEncoder::Result AnsiEncoder::Convert(const char*& source, const char* sourceEnd, char*& target,
                                         char* targetEnd, bool last)
{
    State& s = *m_state;
    return s.Run(source, sourceEnd, target, targetEnd, last, [&s](std::string_view piece, bool final) {
        std::string bytes = std::exchange(s.utf8Tail, {});
        bytes += piece;
        const std::size_t tail = final ? 0 : IncompleteUtf8Tail(bytes);
        s.utf8Tail.assign(bytes, bytes.size() - tail, tail);
        bytes.resize(bytes.size() - tail);
        return AppendUtf8AsWide(bytes, s.units);
    });
}

AnsiEncoder::Result AnsiEncoder::Convert(const char16_t*& source, const char16_t* sourceEnd, char*& target,
                                         char* targetEnd, bool last)
{
    State& s = *m_state;
    return s.Run(source, sourceEnd, target, targetEnd, last, [&s](std::u16string_view piece, bool final) {
        s.units = std::exchange(s.highSurrogate, {});
        s.units += piece;
        if (!final && IsHighSurrogate(s.units.back())) {
            s.highSurrogate = s.units.back();
            s.units.pop_back();
        }
        return true;
    });
}

} // namespace brasvel::platform
