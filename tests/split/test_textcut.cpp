/*
 * Table and randomized tests for CutTextBySize and CutTextAtMarker. Each case sets the code page
 * first, because the expected pieces differ between 936, where some high bytes begin two-byte
 * characters, and 1252, where none do. The returned views are copied to strings and compared with
 * the expected pieces.
 */
#include "split/cut.h"

#include "platform/codepage.h"
#include "support/testsupport.h"
#include "textio/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace
{
using namespace brasvel::split;
using brasvel::platform::SetAnsiCodePage;
using namespace std::string_literals;
using namespace std::string_view_literals;

// A piece limit so large that it never caps the cut.
constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

// Copies the views into strings so gtest can compare them with the expected vectors and print
// both.
std::vector<std::string> Copies(const std::vector<std::string_view>& pieces)
{
    return {pieces.begin(), pieces.end()};
}

// One row: the code page to set, the text, the piece size, the piece limit and the pieces
// expected.
struct SizeCase {
    const char* name;
    unsigned page;
    std::string_view text;
    std::int64_t pieceSize;
    std::int64_t maxPieces;
    std::vector<std::string> pieces;
};

// Makes gtest print only the case name for a failing row, not the raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CutTextBySizeTable : public testing::TestWithParam<SizeCase>
{
};

TEST_P(CutTextBySizeTable, Pieces)
{
    const SizeCase& c = GetParam();
    SetAnsiCodePage(c.page);
    EXPECT_EQ(Copies(CutTextBySize(c.text, c.pieceSize, c.maxPieces)), c.pieces);
}

// Worked rows: 10 bytes at size 3 give 3+3+3+1. With a limit of 3, the third piece takes "6789".
// Under 936, "ab\xD6" ends on a lead byte, so the piece grows to 4 bytes. A lead byte with nothing
// after it is not extended. Under 1252 the same bytes split plainly at 3.
const SizeCase kSizeCases[] = {
    {"remainder_own_piece", 936, "0123456789", 3, kNoLimit, {"012", "345", "678", "9"}},
    {"last_allowed_takes_rest", 936, "0123456789", 3, 3, {"012", "345", "6789"}},
    {"four_parts", 936, "0123456789", 2, 4, {"01", "23", "45", "6789"}},
    {"one_allowed", 936, "0123456789", 2, 1, {"0123456789"}},
    {"empty_text_one_empty_piece", 936, "", 3, kNoLimit, {""}},
    {"size_beyond_text", 936, "ab", 5, kNoLimit, {"ab"}},
    {"guard_adds_second_byte", 936, "ab\xD6\xD0\xCE\xC4", 3, kNoLimit, {"ab\xD6\xD0", "\xCE\xC4"}},
    {"guard_piece_size_one",
     936,
     "\xD6\xD0"
     "A",
     1,
     kNoLimit,
     {"\xD6\xD0", "A"}},
    {"lone_lead_byte_at_end", 936, "ab\xD6", 2, kNoLimit, {"ab", "\xD6"}},
    {"guard_counts_back_in_piece",
     936,
     "\xD6\xD0\xD6\xD0\xD6\xD0",
     3,
     kNoLimit,
     {"\xD6\xD0\xD6\xD0", "\xD6\xD0"}},
    {"guard_then_text_runs_out", 936, "\xD6\xD0\xD6\xD0", 1, 4, {"\xD6\xD0", "\xD6\xD0"}},
    {"guard_before_last_allowed",
     936,
     "\xD6\xD0\xD6\xD0"
     "A",
     1,
     2,
     {"\xD6\xD0", "\xD6\xD0"
                  "A"}},
    {"no_guard_in_1252", 1252, "ab\xD6\xD0\xCE\xC4", 3, kNoLimit, {"ab\xD6", "\xD0\xCE\xC4"}},
    {"no_guard_in_1252_size_one",
     1252,
     "\xD6\xD0"
     "A",
     1,
     kNoLimit,
     {"\xD6", "\xD0", "A"}},
};

INSTANTIATE_TEST_SUITE_P(Texts, CutTextBySizeTable, testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the language set to "en", the 936 page cuts these bytes as 1252 does.
TEST(CutTextBySize, NoGuardWhenTheLanguageHasNoDoubleByteCharacters)
{
    SetAnsiCodePage(936, "en");
    EXPECT_EQ(Copies(CutTextBySize("ab\xD6\xD0\xCE\xC4", 3, kNoLimit)),
              (std::vector<std::string>{"ab\xD6", "\xD0\xCE\xC4"}));
}

// Random texts of 0 to 39 bytes, sizes 1 to 6 and limits 1 to 10. Every piece but the last has
// size or size+1 bytes. The pieces join back into the text, and their count stays within the
// limit.
TEST(CutTextBySize, PiecesNeverSplitACharacterAndCoverTheText)
{
    SetAnsiCodePage(936);
    // A fixed seed makes every run, and every failure, the same.
    std::mt19937 random(11);
    // A mix of ASCII and high bytes, so lead bytes land at every position, the text's end
    // included.
    const char alphabet[] = {'a', '\x81', '\xD6', '\xD0', '\xFE', '\x40', '\x80'};
    for (int round = 0; round < 300; ++round) {
        std::string text(random() % 40, '\0');
        for (char& b : text)
            b = alphabet[random() % std::size(alphabet)];
        const std::int64_t size = 1 + random() % 6;
        const std::int64_t maxPieces = 1 + random() % 10;
        const auto pieces = CutTextBySize(text, size, maxPieces);
        std::string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            joined += pieces[i];
            const bool last = i + 1 == pieces.size();
            if (!last) {
                // Only the last piece may be short or take the rest; any other piece has exactly
                // size bytes, or one more when it ends on a lead byte.
                EXPECT_GE(pieces[i].size(), static_cast<std::size_t>(size));
                EXPECT_LE(pieces[i].size(), static_cast<std::size_t>(size) + 1);
                // The next piece starts on a character boundary of the whole text.
                EXPECT_NE(brasvel::textio::ByteKindAt(text, joined.size()), brasvel::textio::ByteKind::Trail)
                    << brasvel::test::ToHex(text) << " size " << size;
            }
        }
        EXPECT_EQ(joined, text);
        EXPECT_LE(static_cast<std::int64_t>(pieces.size()), maxPieces);
    }
}

struct MarkerCase {
    const char* name;
    unsigned page;
    std::string_view text;
    std::string_view marker;
    std::vector<std::string> pieces;
};

void PrintTo(const MarkerCase& c, std::ostream* os)
{
    *os << c.name;
}

class CutTextAtMarkerTable : public testing::TestWithParam<MarkerCase>
{
};

TEST_P(CutTextAtMarkerTable, Pieces)
{
    const MarkerCase& c = GetParam();
    SetAnsiCodePage(c.page);
    EXPECT_EQ(Copies(CutTextAtMarker(c.text, c.marker)), c.pieces);
}

// Each piece after the first starts at an occurrence, and a text that starts with the marker gives
// an empty first piece. Searches do not overlap, so "aaaa" at "aa" gives "", "aa", "aa". No match,
// an empty marker or an empty text gives no pieces. Under 936 an "A" that is the second byte after
// 81 is not matched, while 1252 matches it.
const MarkerCase kMarkerCases[] = {
    {"two_occurrences", 936, "aaa hello bbb hello ccc", "hello", {"aaa ", "hello bbb ", "hello ccc"}},
    {"starts_with_marker", 936, "helloXhelloY", "hello", {"", "helloX", "helloY"}},
    {"back_to_back", 936, "hellohello", "hello", {"", "hello", "hello"}},
    {"ends_with_marker", 936, "abchello", "hello", {"abc", "hello"}},
    {"no_overlap", 936, "aaaa", "aa", {"", "aa", "aa"}},
    {"case_counts", 936, "Hello world", "hello", {}},
    {"empty_marker", 936, "abc", "", {}},
    {"empty_text", 936, "", "a", {}},
    {"marker_longer_than_text", 936, "hell", "hello", {}},
    {"not_on_second_byte",
     936,
     "\x81"
     "AB",
     "A",
     {}},
    {"second_byte_skipped_next_taken",
     936,
     "\x81"
     "AAB",
     "A",
     {"\x81"
      "A",
      "AB"}},
    {"second_byte_matches_in_1252",
     1252,
     "\x81"
     "AB",
     "A",
     {"\x81", "AB"}},
    {"chinese_marker", 936, "\xC4\xE3\xBA\xC3\xC4\xE3", "\xC4\xE3", {"", "\xC4\xE3\xBA\xC3", "\xC4\xE3"}},
    {"chinese_marker_across_characters", 936, "\xBA\xC4\xE3\xBA", "\xC4\xE3", {}},
    {"nul_before_last_piece", 936, "ab\0c hellod"sv, "hello", {"ab\0c "s, ""}},
    {"nul_ends_last_piece", 936, "x hello\0tail"sv, "hello", {"x ", "hello"}},
    {"found_after_nul", 936, "a\0b;c"sv, ";", {"a\0b"s, ""}},
};

// Names each generated test after its row.
INSTANTIATE_TEST_SUITE_P(Texts, CutTextAtMarkerTable, testing::ValuesIn(kMarkerCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
