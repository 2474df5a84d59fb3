/*
 * Checks ReplaceOccurrences against a table of worked cases, a check of the count it reports, and
 * a literal restatement of the rule on random double-byte texts. Each case first sets the ANSI
 * code page with SetAnsiCodePage, because whether a byte is a second byte depends on it. Results
 * are compared as hex, so NUL and high bytes show in failures. ReferenceReplace states the rule
 * directly: occurrences are found left to right, one that begins on a trail byte of the remaining
 * text is skipped, and a replacement is never searched again.
 */
#include "replace/replace.h"

#include "platform/codepage.h"
#include "support/testsupport.h"
#include "textio/text.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using brasvel::platform::SetAnsiCodePage;
using brasvel::replace::ReplaceOccurrences;
using brasvel::test::Hex;
using brasvel::test::ToHex;

// One table row: the ANSI code page set before the call, the text, what to find, what to put in
// its place, and the whole text expected afterwards.
struct ReplaceCase {
    const char* name;
    unsigned page;
    std::string text;
    std::string oldString;
    std::string newString;
    std::string expected;
};

// Lets gtest name a failing row by its name field instead of printing the struct's bytes.
void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplaceTable : public testing::TestWithParam<ReplaceCase>
{
};

TEST_P(ReplaceTable, Replaces)
{
    const ReplaceCase& c = GetParam();
    // The code page is shared process state, so each row sets its own. Whether 41 after 88 is a
    // second byte depends on it.
    SetAnsiCodePage(c.page);
    EXPECT_EQ(ToHex(ReplaceOccurrences(c.text, c.oldString, c.newString)), ToHex(c.expected));
}

// Worked example: "aaa" with "aa" finds the first occurrence at 0, consumes both bytes and leaves
// "a", giving "ba". In 936 the bytes 88 41 form one character, so an "ABC" starting on that 41 is
// no occurrence. In 1252 every byte stands alone, so the same bytes are replaced.
const ReplaceCase kReplaceCases[] = {
    {"left_to_right_without_overlap", 936, "aaa", "aa", "b", "ba"},
    {"replacement_not_searched_again", 936, "abc", "b", "bb", "abbc"},
    {"second_press_replaces_again", 936, "abbc", "b", "bb", "abbbbc"},
    {"replacement_holding_old_string", 936, "aXa", "a", "aa", "aaXaa"},
    {"case_counts", 936, "Abc abc", "abc", "x", "Abc x"},
    {"empty_replacement_deletes", 936, "a-b--c-", "-", "", "abc"},
    {"no_occurrence", 936, "abc", "x", "y", "abc"},
    {"empty_text", 936, "", "a", "b", ""},
    {"empty_old_string_changes_nothing", 936, "abc", "", "x", "abc"},
    {"nul_bytes_are_text", 936, std::string("a\0a", 3), "a", "b", std::string("b\0b", 3)},
    {"match_on_second_byte_skipped_936", 936, Hex("88 41 42 43"), "ABC", "x", Hex("88 41 42 43")},
    {"same_bytes_match_1252", 1252, Hex("88 41 42 43"), "ABC", "x", Hex("88 78")},
    {"later_match_after_skipped_one", 936, Hex("88 41 42 43 41 42 43"), "ABC", "x", Hex("88 41 42 43") + "x"},
    {"chinese_replaced_whole", 936, Hex("D6 D0 CE C4 D6 D0"), Hex("D6 D0"), "x", Hex("78 CE C4 78")},
    {"straddling_two_characters_skipped", 936, Hex("D6 D0 D6 D0"), Hex("D0 D6"), "x", Hex("D6 D0 D6 D0")},
    // After an occurrence the rest is judged on its own, so a lone lead byte is found again right behind it.
    {"rest_judged_alone", 936, Hex("81 81 81"), Hex("81"), "x", "xxx"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceTable, testing::ValuesIn(kReplaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceOccurrences, CountsWhatItReplaced)
{
    SetAnsiCodePage(936);
    const struct {
        std::string text, oldString;
        std::int64_t count;
    } cases[] = {
        {"aaa", "aa", 1}, {"a-b--c-", "-", 4}, {"abc", "", 0}, {Hex("88 41 42 43 41 42 43"), "ABC", 1},
        {"", "a", 0},
    };
    for (const auto& c : cases) {
        // Starts at -1, so a call that never writes the count cannot pass as a count of 0.
        std::int64_t count = -1;
        ReplaceOccurrences(c.text, c.oldString, "x", nullptr, &count);
        EXPECT_EQ(count, c.count) << ToHex(c.text) << " / " << c.oldString;
    }
}

// Literally as the rule reads: search the rest, judging each candidate by counting back within the rest.
std::string ReferenceReplace(std::string_view text, std::string_view oldString, std::string_view newString)
{
    std::string result;
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t hit = 0;
        // Tries candidates from hit onward. FindFrom gives the next occurrence at or after hit,
        // and one that starts on a trail byte moves the search one byte past it.
        for (;; ++hit) {
            hit = brasvel::textio::FindFrom(rest, oldString, hit);
            // The kind is judged within rest, not the whole text, so the byte after an occurrence
            // counts as a first byte. With 81 81 81 and old 81, each 81 is replaced in turn.
            if (hit == std::string_view::npos ||
                brasvel::textio::ByteKindAt(rest, hit) != brasvel::textio::ByteKind::Trail)
                break;
        }
        if (hit == std::string_view::npos)
            break;
        result.append(rest.substr(0, hit)).append(newString);
        // Everything up to the end of the occurrence is consumed, so the replacement is never
        // searched again.
        rest.remove_prefix(hit + oldString.size());
    }
    return result.append(rest);
}

TEST(ReplaceOccurrences, AgreesWithTheRuleOnDoubleByteText)
{
    std::mt19937 random(11);
    // Lead-set bytes, trail-only bytes and ASCII that may be second bytes, so candidates land everywhere; the
    // edges of 932's two ranges of lead bytes; runs longer than the sixteen bytes searched at once.
    const unsigned char alphabet[] = {0x81, 0xD6, 0xD0, 0x41, 0x42, 0x5C, 0x20, 0x9F, 0xA0, 0xE0, 0xFC, 0xFD};
    // Mutable and captured by reference: randomBytes draws only from the first symbols entries of
    // the alphabet.
    std::size_t symbols = std::size(alphabet);
    auto randomBytes = [&](std::size_t length) {
        std::string bytes(length, '\0');
        for (char& b : bytes)
            b = static_cast<char>(alphabet[random() % symbols]);
        return bytes;
    };
    const unsigned pages[] = {936, 932, 1252};
    for (int round = 0; round < 6000; ++round) {
        SetAnsiCodePage(pages[round % 3]);
        // Now and then nothing but lead bytes of 936, with an ASCII byte here and there.
        symbols = round % 4 == 0 && random() % 2 ? 3 : std::size(alphabet);
        std::string text = randomBytes(random() % (round % 2 ? 40 : 160));
        symbols = std::size(alphabet);
        // Every eighth round, one random byte becomes 'A', the ASCII mixed into those lead-byte
        // runs.
        if (!text.empty() && round % 8 == 0)
            text[random() % text.size()] = 'A';
        // The old string is one to three bytes and never empty; the new one may be empty.
        const std::string oldString = randomBytes(1 + random() % 3);
        const std::string newString = randomBytes(random() % 3);
        ASSERT_EQ(ToHex(ReplaceOccurrences(text, oldString, newString)),
                  ToHex(ReferenceReplace(text, oldString, newString)))
            << ToHex(text) << " / " << ToHex(oldString) << " -> " << ToHex(newString);
    }
}

} // namespace
