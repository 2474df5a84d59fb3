/*
 * Tests for the code-page layer: locale names mapped to Windows ANSI code pages, lead-byte checks
 * under the current page, and conversions among UTF-8, UTF-16 and the ANSI page. The conversions
 * are held to Windows' own rendering, with best-fit replacements and '?' marks. The tests check
 * the count and first output position of each kind of loss and the refusal of malformed UTF-8.
 * They also check that lowering the per-call conversion slice, which cuts characters and surrogate
 * pairs between calls, changes no result. SetAnsiCodePage sets process-wide state, so every test
 * first sets the page it needs.
 */
#include "platform/codepage.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace brasvel::platform;
using brasvel::test::Hex;
using brasvel::test::ToHex;

// Well-formed UTF-8 as UTF-16.
std::u16string Utf16Of(std::string_view utf8)
{
    // The length comes from the first byte alone: below 80 one byte, below E0 two, below F0 three,
    // else four. So the input must already be well formed.
    std::u16string units;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto first = static_cast<unsigned char>(utf8[i]);
        const int length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
        // The lead's payload is masked with 0x7F >> length. For the three-byte lead E4 that mask
        // is 0x0F, giving 4, and each continuation byte then adds six bits.
        char32_t c = length == 1 ? first : first & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        // Code points from 10000 up become a surrogate pair. For U+1F600, (c - 0x10000) >> 10 is
        // 0x3D, giving D83D, and c & 0x3FF is 0x200, giving DE00.
        if (c >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
    }
    return units;
}

// Language and region pick the page. An encoding suffix or an '@' modifier does not change it, and
// C, POSIX, the empty name and English locales all give 1252.
TEST(CodePageForLocale, MapsLocaleNames)
{
    const std::pair<const char*, unsigned> cases[] = {
        {"zh_CN.UTF-8", 936}, {"zh_SG", 936},  {"zh_TW.UTF-8", 950}, {"zh_HK", 950},
        {"ja_JP.eucJP", 932}, {"ko_KR", 949},  {"th_TH", 874},       {"pl_PL", 1250},
        {"ru_RU", 1251},      {"el_GR", 1253}, {"tr_TR", 1254},      {"he_IL", 1255},
        {"ar_EG", 1256},      {"lt_LT", 1257}, {"vi_VN", 1258},      {"en_US.UTF-8", 1252},
        {"de_DE@euro", 1252}, {"C", 1252},     {"POSIX", 1252},      {"", 1252},
    };
    for (const auto& [name, page] : cases)
        EXPECT_EQ(CodePageForLocale(name), page) << name;
}

// Lead ranges depend on the page. Under 936, 81 and FE lead but 80 and FF do not; under 932 the
// range breaks between 9F and E0, where A0 is no lead.
TEST(LeadBytes, FollowPageAndLanguage)
{
    SetAnsiCodePage(936);
    EXPECT_FALSE(IsLeadByte(0x80));
    EXPECT_TRUE(IsLeadByte(0x81));
    EXPECT_TRUE(IsLeadByte(0xFE));
    EXPECT_FALSE(IsLeadByte(0xFF));

    SetAnsiCodePage(932);
    EXPECT_TRUE(IsLeadByte(0x9F));
    EXPECT_FALSE(IsLeadByte(0xA0));
    EXPECT_TRUE(IsLeadByte(0xE0));

    SetAnsiCodePage(1252);
    EXPECT_FALSE(IsLeadByte(0x81));

    // An English locale never has double-byte characters, even on a double-byte page.
    SetAnsiCodePage(936, "en");
    EXPECT_FALSE(IsLeadByte(0x81));
    // With "zh" the same page has lead bytes again, so the English setting does not stick across
    // calls.
    SetAnsiCodePage(936, "zh");
    EXPECT_TRUE(IsLeadByte(0x81));
}

TEST(WideToAnsi, RendersAsWindowsDoes)
{
    struct Case {
        unsigned page;
        std::u16string units;
        const char* bytes;
    };
    // An embedded NUL passes through as 00 rather than ending the conversion, and an empty input
    // gives empty output.
    const Case cases[] = {
        {936, u"\u4F60A", "C4 E3 41"},
        {936, u"\u00C0", "A8 A4"},                 // best fit
        {936, u"\u0100", "A8 A1"},                 // best fit
        {936, u"\U0001F600", "3F 3F"},             // one '?' per unit
        {936, std::u16string(1, u'\xD800'), "3F"}, // unpaired surrogate
        {936, u"a\u200Bb", "61 3F 62"},            // default-ignorable, not dropped
        {936, std::u16string(u"a\0b", 3), "61 00 62"},
        {1252, u"\u00E9\u4F60", "E9 3F"}, // '?' where ICU would write 1A
        {1252, u"", ""},
        // A best fit that would be a control byte is none: an arrow must not become an escape character.
        {936, u"\uFFE9\uFFEA\uFFEB\uFFEC", "3F 3F 3F 3F"}, // ICU: 1B 18 1A 19
        {936, u"\uFFEE", "3F"},                            // ICU: 09
        {874, u"\u2190\u263A", "3F 3F"},                   // ICU: 1B 01
        {1252, u"\uFF01", "21"},                           // a best fit that is no control byte stays
        {1252, u"\t\x1B", "09 1B"},                        // control characters stay themselves
    };
    for (const auto& c : cases) {
        SetAnsiCodePage(c.page);
        EXPECT_EQ(ToHex(WideToAnsi(c.units)), c.bytes) << c.page << " " << c.bytes;
    }
}

// Both conversions count what they could not write as itself, and say where the first of each kind went.
TEST(Utf8ToAnsi, CountsLosses)
{
    // characters counts source characters, not output bytes, and firstAt is the byte offset in the
    // output, with -1 when there is none. In the non-BMP case, 4F60 fills bytes 0 and 1, so the
    // first '?' sits at 2, while two characters are counted although four '?' are written.
    struct Case {
        const char* name;
        unsigned page;
        const char* utf8;
        std::int64_t questionMarks, firstQuestionAt;
        char32_t firstQuestion;
        std::int64_t bestFits, firstBestFitAt;
        char32_t firstBestFit;
    };
    const Case cases[] = {
        {"none", 936, "a\u4F60b", 0, -1, 0, 0, -1, 0},
        {"non-BMP, two marks each", 936, "\u4F60\U0001F600x\U0001F601", 2, 2, U'\U0001F600', 0, -1, 0},
        {"best fit after a double-byte character", 936, "\u4F60\u00C0\u0100", 0, -1, 0, 2, 2, U'\u00C0'},
        {"arrow counts as a mark", 936, "ab\uFFE9", 1, 2, U'\uFFE9', 0, -1, 0},
        {"both kinds", 1252, "\u00E9\uFF01\u4F60\uFF01", 1, 2, U'\u4F60', 2, 1, U'\uFF01'},
    };
    // Resets the slice bound on scope exit, even when an ASSERT returns early, so later tests run
    // unbounded.
    struct Restore {
        ~Restore() { detail::SetConversionSlice(0); }
    } restore;
    for (const auto& c : cases) {
        SetAnsiCodePage(c.page);
        // Bound 0 converts in one call; 1 and 3 cut the input inside characters. Counts and
        // positions must come out the same.
        for (std::size_t bound : {0, 1, 3}) {
            detail::SetConversionSlice(bound);
            std::string out;
            ConversionLosses losses;
            ASSERT_TRUE(Utf8ToAnsi(c.utf8, out, &losses)) << c.name;
            EXPECT_EQ(losses.questionMarks.characters, c.questionMarks) << c.name << " bound " << bound;
            EXPECT_EQ(losses.questionMarks.firstAt, c.firstQuestionAt) << c.name << " bound " << bound;
            EXPECT_EQ(losses.questionMarks.first, c.firstQuestion) << c.name << " bound " << bound;
            EXPECT_EQ(losses.bestFit.characters, c.bestFits) << c.name << " bound " << bound;
            EXPECT_EQ(losses.bestFit.firstAt, c.firstBestFitAt) << c.name << " bound " << bound;
            EXPECT_EQ(losses.bestFit.first, c.firstBestFit) << c.name << " bound " << bound;
            // Any() must be true exactly when either kind of count is positive.
            EXPECT_EQ(losses.Any(), c.questionMarks + c.bestFits > 0) << c.name;
        }
    }
}

TEST(AnsiToWide, IsTheReverse)
{
    SetAnsiCodePage(936);
    EXPECT_EQ(AnsiToWide(Hex("C4 E3 41")), u"\u4F60A");
    SetAnsiCodePage(1252);
    EXPECT_EQ(AnsiToWide(Hex("E9")), u"\u00E9");
}

TEST(Utf8ToAnsi, RefusesMalformedInput)
{
    SetAnsiCodePage(936);
    const char* malformed[] = {"C0 80",       "C1 AA",       "E0 80 80",    "E0 9F BF", "ED A0 80",
                               "F0 80 80 80", "F0 8F BF BF", "F5 80 80 80", "FF",       "80",
                               "BF",          "C4",          "E4 BD",       "F0 9F 98"};
    for (const char* bytes : malformed) {
        std::string out;
        EXPECT_FALSE(Utf8ToAnsi(Hex(bytes), out)) << bytes;
    }
    std::string out;
    // Well-formed input containing a NUL converts: the NUL is kept, and the four-byte character
    // gives two '?', as WideToAnsi gives.
    ASSERT_TRUE(Utf8ToAnsi(Hex("F0 9F 98 80 E4 BD A0 00 41"), out));
    EXPECT_EQ(ToHex(out), "3F 3F C4 E3 00 41");
}

TEST(Utf8ToAnsi, LongTextsAcrossSlices)
{
    SetAnsiCodePage(936);
    // Characters straddle every slice boundary; a fault far behind the start is still found.
    std::string utf8, gbk;
    // 100000 three-byte characters make 300000 bytes, far more than any one slice.
    for (int i = 0; i < 100000; ++i) {
        utf8 += Hex("E4 BD A0");
        gbk += Hex("C4 E3");
    }
    std::string out;
    ASSERT_TRUE(Utf8ToAnsi(utf8 + "A", out));
    EXPECT_EQ(out, gbk + "A");
    // A truncated last character is refused even after 300000 good bytes.
    EXPECT_FALSE(Utf8ToAnsi(utf8 + Hex("E4 BD"), out));
    // A fault in the middle, with good text after it, also fails the whole call.
    EXPECT_FALSE(Utf8ToAnsi(utf8 + Hex("C0 80") + utf8, out));
}

// Every conversion with the per-call bound lowered to a few units gives what it gives in one call: characters
// and surrogate pairs cut between calls on the source side, double-byte output cut on the target side.
TEST(Conversions, SmallCallBoundsChangeNothing)
{
    struct Case {
        const char* name;
        unsigned page;
        std::string utf8;
    };
    const Case cases[] = {
        {"3-byte UTF-8 to GBK", 936, "\u4F60\u597D\u4E16\u754C, abc \u4F60"},
        {"4-byte UTF-8, '?' per unit", 936, "a\U0001F600\u4F60\U0001F601b\U00020000"},
        {"best fit and ASCII", 936, "\u00C0x\u0100yz\u00E9"},
        {"1252 with lacks", 1252, "caf\u00E9 \u4F60 \U0001F600 \u00A0end"},
    };
    struct Restore {
        ~Restore() { brasvel::platform::detail::SetConversionSlice(0); }
    } restore;
    for (const auto& c : cases) {
        SetAnsiCodePage(c.page);
        std::string utf8;
        // Repeating each sample 20 times lengthens the text, so small bounds cut it many times.
        for (int i = 0; i < 20; ++i)
            utf8 += c.utf8;
        detail::SetConversionSlice(0);
        std::string wholeFromUtf8;
        ASSERT_TRUE(Utf8ToAnsi(utf8, wholeFromUtf8)) << c.name;
        // The UTF-16 form is built by Utf16Of, apart from the library, so WideToAnsi gets units
        // that the library itself did not produce.
        const std::u16string utf16 = Utf16Of(utf8);
        const std::string wholeFromUtf16 = WideToAnsi(utf16);
        // The tail 81 30 C4 is appended to the ANSI text before converting back, and the same tail
        // is used under every bound, so its result must not depend on the bound.
        const std::u16string wholeBack = AnsiToWide(wholeFromUtf16 + Hex("81 30 C4"));
        for (std::size_t bound : {1, 2, 3, 5}) {
            detail::SetConversionSlice(bound);
            std::string fromUtf8;
            ASSERT_TRUE(Utf8ToAnsi(utf8, fromUtf8)) << c.name << " bound " << bound;
            EXPECT_EQ(ToHex(fromUtf8), ToHex(wholeFromUtf8)) << c.name << " bound " << bound;
            EXPECT_EQ(ToHex(WideToAnsi(utf16)), ToHex(wholeFromUtf16)) << c.name << " bound " << bound;
            EXPECT_EQ(AnsiToWide(wholeFromUtf16 + Hex("81 30 C4")), wholeBack)
                << c.name << " bound " << bound;
            std::string malformed;
            // The truncated ending must be refused under every bound, not only in one call.
            EXPECT_FALSE(Utf8ToAnsi(utf8 + Hex("E4 BD"), malformed)) << c.name << " bound " << bound;
        }
    }
}

} // namespace
