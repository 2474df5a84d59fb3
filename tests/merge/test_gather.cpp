/*
 * Tests for GatherSpansFromFiles and for saving the GatheredText it fills. For each listed file in
 * turn, it reads the file as text and appends every span that runs from a start marker through the
 * next end marker after it. A marker match counts only where it begins a character under the ANSI
 * code page. So the table runs each case under 936 or 1252, and at several text block sizes so
 * that spans and markers straddle block edges. UTF-8 and UTF-16 files come out in the page's ANSI
 * form. A literal reference, a random comparison and one large file check the same rule on
 * double-byte text and beyond a single block.
 */
#include "merge/gather.h"

#include "platform/codepage.h"
#include "platform/fileerror.h"
#include "support/reference.h"
#include "support/testsupport.h"
#include "textio/text.h"
#include "textio/textsource.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace brasvel::merge;
using brasvel::platform::SetAnsiCodePage;
using brasvel::test::Hex;
using brasvel::test::ReadFile;
using brasvel::test::TempDir;
using brasvel::test::ToHex;
using brasvel::test::WriteFile;
namespace fs = std::filesystem;

// Block sizes every table case runs at. 0 is also what each test sets back when it finishes.
constexpr std::size_t kBlockSizes[] = {1, 2, 3, 7, 0};

// What a save of the gathered text writes.
std::string Saved(GatheredText& gathered, const TempDir& dir)
{
    // Each call overwrites the same merged.txt, so a test can save several times in one folder.
    gathered.Save(dir / "merged.txt");
    return ReadFile(dir / "merged.txt");
}

// One table row. expected holds the saved bytes in the page's ANSI form, which differs from the
// file bytes for UTF-8 and UTF-16 inputs.
struct GatherCase {
    const char* name;
    unsigned page;
    std::vector<std::string> files; // contents, listed in this order
    std::string start;
    std::string end;
    std::string expected;
};

void PrintTo(const GatherCase& c, std::ostream* os)
{
    *os << c.name;
}

class GatherTable : public testing::TestWithParam<GatherCase>
{
};

TEST_P(GatherTable, GathersSpansOfAllFiles)
{
    const GatherCase& c = GetParam();
    SetAnsiCodePage(c.page);
    TempDir dir;
    std::vector<fs::path> files;
    for (const std::string& content : c.files) {
        // Files are named f0, f1, … from the running count, so the list order follows the case
        // order.
        files.push_back(dir / ("f" + std::to_string(files.size()) + ".txt"));
        WriteFile(files.back(), content);
    }
    // The same files are gathered once per block size. Each run uses a fresh GatheredText, so
    // results from earlier sizes cannot pile up.
    for (const std::size_t block : kBlockSizes) {
        brasvel::textio::SetTextBlockSize(block);
        GatheredText out;
        GatherSpansFromFiles(files, c.start, c.end, out);
        // The size is checked apart from the saved bytes, so a count that disagrees with what Save
        // writes is caught on its own.
        EXPECT_EQ(out.Size(), static_cast<std::int64_t>(c.expected.size())) << "block size " << block;
        EXPECT_EQ(ToHex(Saved(out, dir)), ToHex(c.expected))
            << "block size " << block;
    }
    // Sets the block size back so that later tests do not inherit the last size of the loop.
    brasvel::textio::SetTextBlockSize(0);
}

// In start_without_end_ends_the_file, '[2' finds no end in its file, so nothing after it is kept,
// and the next file starts fresh with '[3]'. In end_inside_start_is_not_after_it, the 'b' inside
// 'ab' does not count, because the end is searched from after the whole start. In
// start_on_second_byte_936, 53 follows the lead byte 94, so no span begins there; under 1252 it
// does, giving "S1E".
const GatherCase kGatherCases[] = {
    {"one_span_per_file", 936, {"qqS123E", "mmSabcE"}, "S", "E", "S123ESabcE"},
    {"several_spans", 936, {"a[1]b[2]c"}, "[", "]", "[1][2]"},
    {"second_start_inside_span", 936, {"[1[2]"}, "[", "]", "[1[2]"},
    {"end_only_before_start", 936, {"]x[y"}, "[", "]", ""},
    {"start_without_end_ends_the_file", 936, {"[1]x[2", "[3]"}, "[", "]", "[1][3]"},
    {"same_marker_for_both", 936, {"a#1#b#2#c"}, "#", "#", "#1##2#"},
    {"end_inside_start_is_not_after_it", 936, {"xaby"}, "ab", "b", ""},
    {"multi_byte_markers", 936, {"<<a>>b<<c>>"}, "<<", ">>", "<<a>><<c>>"},
    {"start_on_second_byte_936", 936, {Hex("94 53 31 45")}, "S", "E", ""},
    {"same_bytes_1252", 1252, {Hex("94 53 31 45")}, "S", "E", "S1E"},
    // D6 5D is one character whose second byte is ']'.
    {"end_on_second_byte_skipped", 936, {Hex("5B D6 5D 5D 5B 31 5D")}, "[", "]", Hex("5B D6 5D 5D 5B 31 5D")},
    {"empty_file_contributes_nothing", 936, {"", "[x]"}, "[", "]", "[x]"},
    {"utf8_file_with_mark_in_936", 936, {Hex("EF BB BF 5B E4 B8 AD 5D")}, "[", "]", Hex("5B D6 D0 5D")},
    {"nul_bytes_gathered", 936, {std::string("[\0]", 3)}, "[", "]", std::string("[\0]", 3)},
    {"saved_up_to_first_nul", 936, {std::string("[a]x[b\0c]", 9)}, "[", "]", std::string("[a][b\0c]", 8)},
    {"utf8_without_mark_then_malformed",
     936,
     {Hex("5B E4 B8 AD 41 5D C4")},
     "[",
     "]",
     Hex("5B E4 B8 AD 41 5D")},
    {"utf16_span_across_units", 936, {Hex("FF FE 5B 00 2D 4E 5D 00")}, "[", "]", Hex("5B D6 D0 5D")},
};

INSTANTIATE_TEST_SUITE_P(Cases, GatherTable, testing::ValuesIn(kGatherCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Duplicates in the list are not folded together: each entry is opened and gathered again.
TEST(GatherSpansFromFiles, FileListedTwiceIsGatheredTwice)
{
    SetAnsiCodePage(936);
    TempDir dir;
    WriteFile(dir / "a.txt", "[a]");
    WriteFile(dir / "b.txt", "[b]");
    GatheredText out;
    GatherSpansFromFiles({dir / "a.txt", dir / "b.txt", dir / "a.txt"}, "[", "]", out);
    EXPECT_EQ(Saved(out, dir), "[a][b][a]");
}

// The text already holds "old", and gathering appends to it. When the second file fails to open,
// the span from the first file stays and the third file is never reached.
TEST(GatherSpansFromFiles, AppendsAndKeepsWhatWasGatheredWhenAFileFails)
{
    SetAnsiCodePage(936);
    TempDir dir;
    WriteFile(dir / "a.txt", "[a]");
    GatheredText out;
    out.Append("old");
    EXPECT_THROW(GatherSpansFromFiles({dir / "a.txt", dir / "missing.txt", dir / "a.txt"}, "[", "]", out),
                 brasvel::platform::FileOpenError);
    EXPECT_EQ(Saved(out, dir), "old[a]");
}

// Literally as the rule reads, judging each candidate by counting back from it in the whole text.
std::string ReferenceGather(std::string_view text, std::string_view start, std::string_view end)
{
    using namespace brasvel::textio;
    // Finds the next match at or after from that does not begin on a trail byte. A match on a
    // trail byte is skipped by searching again one byte past it, so an overlapping later match is
    // still found.
    auto find = [&](std::string_view needle, std::size_t from) {
        for (std::size_t hit;; from = hit + 1) {
            hit = FindFrom(text, needle, from);
            if (hit == std::string_view::npos || ByteKindAt(text, hit) != ByteKind::Trail)
                return hit;
        }
    };
    std::string out;
    for (std::size_t position = 0;;) {
        const std::size_t s = find(start, position);
        // With no start, e stays npos and the loop ends. A start without an end also ends the
        // gathering for this text.
        const std::size_t e = s == std::string_view::npos ? s : find(end, s + start.size());
        if (e == std::string_view::npos)
            return out;
        // The next start is searched only after this span's end, so spans never overlap. For
        // "[1[2]" the inner '[' stays inside the first span.
        position = e + end.size();
        out.append(text.substr(s, position - s));
    }
}

// Random texts, 0 to 47 bytes long, are drawn from an alphabet of two lead bytes (81, D6), the
// marker bytes 5B and 5D, and two plain bytes. The random one- to three-byte markers come from the
// same alphabet. Markers therefore often fall on trail bytes and at the edges of blocks of 1 to 8
// bytes. The fixed seed makes any failure repeatable, and the message prints text and markers in
// hex.
TEST(GatherSpansFromFiles, AgreesWithTheRuleOnDoubleByteTextInBlocks)
{
    SetAnsiCodePage(936);
    std::mt19937 random(5);
    const unsigned char alphabet[] = {0x81, 0xD6, 0x5B, 0x5D, 0x41, 0x20};
    auto randomBytes = [&](std::size_t length) {
        std::string bytes(length, '\0');
        for (char& b : bytes)
            b = static_cast<char>(alphabet[random() % std::size(alphabet)]);
        return bytes;
    };
    TempDir dir;
    for (int round = 0; round < 600; ++round) {
        const std::string text = randomBytes(random() % 48);
        const std::string start = randomBytes(1 + random() % 3);
        const std::string end = randomBytes(1 + random() % 3);
        WriteFile(dir / "in.txt", text);
        // Each round picks a new block size, so the same rule is checked across many block edges.
        brasvel::textio::SetTextBlockSize(1 + random() % 8);
        GatheredText out;
        GatherSpansFromFiles({dir / "in.txt"}, start, end, out);
        ASSERT_EQ(ToHex(Saved(out, dir)), ToHex(ReferenceGather(text, start, end)))
            << ToHex(text) << " S=" << ToHex(start) << " E=" << ToHex(end);
    }
    brasvel::textio::SetTextBlockSize(0);
}

// Spans that straddle the default blocks, one of them longer than a block, and a gathered text longer than
// what the gathered text keeps in memory.
TEST(GatherSpansFromFiles, SpansAcrossBlocksOfABigFile)
{
    SetAnsiCodePage(936);
    TempDir dir;
    const std::size_t block = brasvel::textio::kTextBlockSize;
    std::string text;
    std::mt19937 random(3);
    // Builds at least five default blocks of text, mixing runs of 'x', spans of high bytes of
    // random length, and now and then a span 17 bytes longer than a block.
    while (text.size() < 5 * block) {
        text += std::string(random() % 1000, 'x');
        text += "<<" + std::string(random() % 3000, '\xD6') + "\xD0>>";
        if (random() % 50 == 0)
            text += "<<" + std::string(block + 17, 'y') + ">>";
    }
    WriteFile(dir / "in.txt", text);
    GatheredText out;
    GatherSpansFromFiles({dir / "in.txt"}, "<<", ">>", out);
    std::string expected;
    // The expected result is computed on the whole text in memory, so it does not depend on
    // blocks.
    brasvel::reference::GatherSpans(text, "<<", ">>", expected);
    // Makes sure the case is large enough that the gathered text runs past two blocks.
    ASSERT_GT(expected.size(), 2 * block);
    EXPECT_EQ(out.Size(), static_cast<std::int64_t>(expected.size()));
    // EXPECT_TRUE on == keeps a failure from printing megabytes of both strings.
    EXPECT_TRUE(Saved(out, dir) == expected);
}

} // namespace
