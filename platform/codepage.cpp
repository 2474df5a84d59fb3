#include "platform/codepage.h"

#include "platform/codepagerules.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace brasvel::platform
{

namespace
{

using detail::ConversionSlice;

struct AnsiState {
    unsigned codePage = 1252;
};

AnsiState& State()
{
    static AnsiState state;
    return state;
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(unsigned codePage)
{
    UErrorCode err = U_ZERO_ERROR;
    const std::string page = std::to_string(codePage);
    // The "-2000" tables are the ones Windows itself ships for the East Asian pages.
    Converter cnv(ucnv_open(("windows-" + page + "-2000").c_str(), &err));
    if (U_FAILURE(err)) {
        err = U_ZERO_ERROR;
        cnv.reset(ucnv_open(("windows-" + page).c_str(), &err));
    }
    if (U_FAILURE(err))
        throw std::runtime_error("No converter for code page " + page);
    return cnv;
}

// To Unicode, with the page's best-fit readings.
Converter OpenAnsiConverter(unsigned codePage)
{
    Converter cnv = OpenConverter(codePage);
    ucnv_setFallback(cnv.get(), true);
    return cnv;
}

Converter AnsiConverter()
{
    return OpenAnsiConverter(State().codePage);
}

// Runs an ICU conversion over `input` slice by slice into a buffer that grows when ICU asks for room; no
// call is given more than a slice of source or of target.
template <typename Out, typename In, typename Convert>
Out ConvertInSlices(std::basic_string_view<In> input, std::size_t initialSize, Convert convert)
{
    Out out(std::max<std::size_t>(initialSize, 16), typename Out::value_type{});
    std::size_t used = 0;
    const In* source = input.data();
    const In* const end = input.data() + input.size();
    for (;;) {
        if (used == out.size())
            out.resize(out.size() + out.size() / 2);
        auto* target = out.data() + used;
        auto* const targetLimit = out.data() + std::min(out.size(), used + ConversionSlice());
        UErrorCode err = U_ZERO_ERROR;
        const In* sliceEnd =
            source + std::min<std::size_t>(static_cast<std::size_t>(end - source), ConversionSlice());
        convert(&target, targetLimit, &source, sliceEnd, sliceEnd == end, &err);
        used = static_cast<std::size_t>(target - out.data());
        if (err == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(err))
            throw std::runtime_error(u_errorName(err));
        if (source == end)
            break;
    }
    out.resize(used);
    return out;
}

bool IsMalformed(UErrorCode err)
{
    return err == U_ILLEGAL_CHAR_FOUND || err == U_INVALID_CHAR_FOUND || err == U_TRUNCATED_CHAR_FOUND;
}

} // namespace

void SetAnsiCodePage(unsigned codePage, std::string_view language)
{
    OpenAnsiConverter(codePage); // refuse a page that cannot be converted
    AnsiState& state = State();
    state.codePage = codePage;
    detail::SelectLeadBytes(detail::LeadBytesOf(codePage), language);
}

void SetAnsiCodePageFromEnvironment()
{
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(variable);
        if (name && *name)
            break;
    }
    const std::string_view locale = name ? name : "";
    SetAnsiCodePage(CodePageForLocale(locale), detail::LanguageOf(locale));
}

unsigned AnsiCodePage()
{
    return State().codePage;
}

// ---- AnsiEncoder

namespace
{

// What the callback needs to judge and count what it writes.
struct LossTally {
    Converter bestFit; // the page's look-alikes, asked one character at a time
    ConversionLosses losses;
    std::int64_t written = 0;         // bytes output before the ICU call under way
    const char* callTarget = nullptr; // where that call began to write

    void BeforeCall(const char* target) { callTarget = target; }
    void AfterCall(const char* target) { written += target - callTarget; }
};

bool IsControlByte(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

bool IsControlCharacter(UChar32 c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void Count(ConversionLosses::Count& count, UChar32 character, std::int64_t at)
{
    if (count.characters++ == 0) {
        count.first = static_cast<char32_t>(character);
        count.firstAt = at;
    }
}

// The page's best-fit bytes for one character, or 0 when it has none. A look-alike that is a control byte
// (ICU's 936 turns the halfwidth arrows into ESC and friends) is no look-alike: Windows writes '?'.
int32_t BestFitOf(UConverter* bestFit, const UChar* units, int32_t length, UChar32 character, char* bytes,
                  int32_t capacity)
{
    UErrorCode err = U_ZERO_ERROR;
    const int32_t size = ucnv_fromUChars(bestFit, bytes, capacity, units, length, &err);
    if (U_FAILURE(err) || size <= 0)
        return 0;
    if (size == 1 && IsControlByte(static_cast<unsigned char>(bytes[0])) && !IsControlCharacter(character))
        return 0;
    return size;
}

// Characters the page has no exact form for come here: a best fit where the page has one, else, as Windows
// does, one '?' for each UTF-16 unit (ICU would write the page's substitution byte, or drop
// default-ignorable characters). Each is counted with where it went in the output.
void WriteAsWindowsDoes(const void* context, UConverterFromUnicodeArgs* args, const UChar* units,
                        int32_t length, UChar32 character, UConverterCallbackReason reason, UErrorCode* err)
{
    if (reason > UCNV_IRREGULAR)
        return;
    auto& state = *static_cast<LossTally*>(const_cast<void*>(context));
    const std::int64_t at = state.written + (args->target - state.callTarget);
    *err = U_ZERO_ERROR;
    char bytes[8];
    const int32_t size = reason == UCNV_UNASSIGNED
                             ? BestFitOf(state.bestFit.get(), units, length, character, bytes, sizeof bytes)
                             : 0;
    if (size > 0) {
        Count(state.losses.bestFit, character, at);
        ucnv_cbFromUWriteBytes(args, bytes, size, 0, err);
        return;
    }
    Count(state.losses.questionMarks, character, at);
    for (int32_t i = 0; i < length && U_SUCCESS(*err); ++i)
        ucnv_cbFromUWriteBytes(args, "?", 1, 0, err);
}

} // namespace

struct AnsiEncoder::State {
    Converter utf8;
    Converter ansi;
    UChar pivot[4096];
    UChar* pivotSource = pivot;
    UChar* pivotTarget = pivot;
    bool started = false;
    LossTally tally;
};

AnsiEncoder::AnsiEncoder(From from) : m_state(std::make_unique<State>())
{
    UErrorCode err = U_ZERO_ERROR;
    // Exact mappings only, so that every other character reaches the callback and is counted there.
    m_state->ansi = OpenConverter(AnsiCodePage());
    ucnv_setFallback(m_state->ansi.get(), false);
    ucnv_setFromUCallBack(m_state->ansi.get(), WriteAsWindowsDoes, &m_state->tally, nullptr, nullptr, &err);
    UConverter* bestFit = (m_state->tally.bestFit = OpenConverter(AnsiCodePage())).get();
    ucnv_setFallback(bestFit, true);
    ucnv_setFromUCallBack(bestFit, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    if (from == From::Utf8) {
        m_state->utf8.reset(ucnv_open("UTF-8", &err));
        ucnv_setToUCallBack(m_state->utf8.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    }
    if (U_FAILURE(err))
        throw std::runtime_error(u_errorName(err));
}

AnsiEncoder::~AnsiEncoder() = default;

const ConversionLosses& AnsiEncoder::Losses() const
{
    return m_state->tally.losses;
}

namespace
{

// One conversion loop for both inputs: `call` converts one bounded slice.
template <typename In, typename Call>
AnsiEncoder::Result ConvertBounded(const In*& source, const In* sourceEnd, char*& target, char* targetEnd,
                                   bool last, Call call)
{
    for (;;) {
        const In* sliceEnd =
            source + std::min<std::size_t>(static_cast<std::size_t>(sourceEnd - source), ConversionSlice());
        char* targetLimit =
            target + std::min<std::size_t>(static_cast<std::size_t>(targetEnd - target), ConversionSlice());
        UErrorCode err = U_ZERO_ERROR;
        call(target, targetLimit, source, sliceEnd, last && sliceEnd == sourceEnd, err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            if (target == targetEnd)
                return AnsiEncoder::Result::TargetFull;
            continue;
        }
        if (IsMalformed(err))
            return AnsiEncoder::Result::Malformed;
        if (U_FAILURE(err))
            throw std::runtime_error(u_errorName(err));
        if (source == sourceEnd)
            return AnsiEncoder::Result::SourceUsed;
    }
}

} // namespace

AnsiEncoder::Result AnsiEncoder::Convert(const char*& source, const char* sourceEnd, char*& target,
                                         char* targetEnd, bool last)
{
    State& s = *m_state;
    return ConvertBounded(
        source, sourceEnd, target, targetEnd, last,
        [&s](char*& t, char* tEnd, const char*& src, const char* srcEnd, bool flush, UErrorCode& err) {
            s.tally.BeforeCall(t);
            ucnv_convertEx(s.ansi.get(), s.utf8.get(), &t, tEnd, &src, srcEnd, s.pivot, &s.pivotSource,
                           &s.pivotTarget, s.pivot + std::size(s.pivot), !s.started, flush, &err);
            s.tally.AfterCall(t);
            s.started = true;
        });
}

AnsiEncoder::Result AnsiEncoder::Convert(const char16_t*& source, const char16_t* sourceEnd, char*& target,
                                         char* targetEnd, bool last)
{
    State& s = *m_state;
    return ConvertBounded(source, sourceEnd, target, targetEnd, last,
                          [&s](char*& t, char* tEnd, const char16_t*& src, const char16_t* srcEnd, bool flush,
                               UErrorCode& err) {
                              s.tally.BeforeCall(t);
                              ucnv_fromUnicode(s.ansi.get(), &t, tEnd, &src, srcEnd, nullptr, flush, &err);
                              s.tally.AfterCall(t);
                          });
}

bool StartsWithUtf8Character(std::string_view bytes)
{
    const auto* units = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), 4));
    std::int32_t i = 0;
    UChar32 c = -1;
    if (length > 0)
        U8_NEXT(units, i, length, c);
    return c >= 0;
}

std::u16string AnsiToWide(std::string_view bytes)
{
    Converter cnv = AnsiConverter();
    return ConvertInSlices<std::u16string>(bytes, bytes.size() + 16,
                                           [&](UChar** target, const UChar* limit, const char** source,
                                               const char* sourceEnd, bool flush, UErrorCode* err) {
                                               ucnv_toUnicode(cnv.get(), target, limit, source, sourceEnd,
                                                              nullptr, flush, err);
                                           });
}

} // namespace brasvel::platform
