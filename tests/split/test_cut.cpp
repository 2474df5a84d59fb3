/*
 * Runs CutBySize, CutIntoParts and CutByString, and in one test the line splits, on files in
 * temporary folders. Each test checks the outcome, each piece's bytes, and what else is left in
 * the folder. Split maps an Op to one of the first three cuts, reading the size from the file. The
 * SplitFiles rows run in each text block size, set through the shared SetTextBlockSize and reset
 * to 0 afterwards; rows cut as text are also checked against the in-memory reference. Other tests
 * cover having nothing to cut, route and remainder options, conversion losses, older pieces,
 * names, errors that leave the folder as it was, and random files.
 */
#include "split/cut.h"
#include "split/piecename.h"

#include "platform/codepage.h"
#include "platform/fileerror.h"
#include "platform/pathtext.h"
#include "support/reference.h"
#include "support/testsupport.h"
#include "textio/textfile.h"
#include "textio/textsource.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace
{
using brasvel::platform::TextOfPath;
using brasvel::test::Reason;
using brasvel::test::ReasonText;
using namespace brasvel::split;
using brasvel::platform::SetAnsiCodePage;
using brasvel::test::Hex;
using brasvel::test::PieceContents;
using brasvel::test::ReadFile;
using brasvel::test::TempDir;
using brasvel::test::ToHex;
using brasvel::test::WriteFile;
using namespace std::string_literals;
namespace fs = std::filesystem;
namespace platform = brasvel::platform;

enum class Op { BySize, IntoParts, AtMarker };

// Runs one cut on input, taking its size from the file. value is the piece size or the part count;
// the marker matters only for AtMarker.
CutOutcome Split(Op op, const fs::path& input, std::int64_t value, std::string_view marker = {})
{
    switch (op) {
    case Op::BySize:
        return CutBySize(TextOfPath(input), brasvel::textio::FileSizeOf(input), value);
    case Op::IntoParts:
        return CutIntoParts(TextOfPath(input), brasvel::textio::FileSizeOf(input), value);
    case Op::AtMarker:
        break;
    }
    // AtMarker breaks out of the switch to this call, which also handles any other Op.
    return CutByString(TextOfPath(input), marker);
}

// One example file: its name decides the route by extension, pieces holds the expected contents
// from piece 1 on, and the marker defaults to "hello".
struct FileCase {
    const char* name;
    unsigned page;
    const char* fileName;
    std::string content;
    Op op;
    std::int64_t value;
    std::vector<std::string> pieces;
    std::string marker = "hello";
};

// Block sizes of the text routes: every boundary falls inside characters, markers and units somewhere.
constexpr std::size_t kBlockSizes[] = {1, 2, 3, 7, 0};

// Maps to the reference's split mode; any Op other than BySize or IntoParts counts as AtMarker.
brasvel::reference::SplitMode ModeOf(Op op)
{
    using brasvel::reference::SplitMode;
    return op == Op::BySize      ? SplitMode::BySize
           : op == Op::IntoParts ? SplitMode::IntoParts
                                 : SplitMode::AtMarker;
}

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitFiles : public testing::TestWithParam<FileCase>
{
};

TEST_P(SplitFiles, WritesThePieces)
{
    const FileCase& c = GetParam();
    SetAnsiCodePage(c.page);
    // The reference models text cuts only, so it is checked when the cut is text. That is always
    // the case for a marker, and otherwise for a text extension, which is lower-case only, going
    // by the .TXT and .Txt rows.
    if (c.op == Op::AtMarker || IsTextExtension(ExtensionOf(c.fileName))) {
        EXPECT_EQ(brasvel::reference::SplitText(c.content, ModeOf(c.op), c.value, c.marker), c.pieces)
            << "the in-memory reference";
    }
    for (const std::size_t block : kBlockSizes) {
        // The text block size is shared state; each size cuts the same file and must give the same
        // pieces.
        brasvel::textio::SetTextBlockSize(block);
        TempDir dir;
        const fs::path input = dir / c.fileName;
        WriteFile(input, c.content);
        ASSERT_EQ(Split(c.op, input, c.value, c.marker), CutOutcome::Done) << "block size " << block;
        // The marker rows expect the text before the first marker as piece 1, empty when the file
        // begins with the marker, and each later piece to begin with the marker.
        EXPECT_EQ(PieceContents(input), c.pieces) << "block size " << block;
        // Nothing else is left in the folder: no temporary files, no pieces past the last.
        EXPECT_EQ(dir.Entries().size(), 1 + c.pieces.size());
        // A split never changes its input.
        EXPECT_EQ(ReadFile(input), c.content);
    }
    // Puts the shared block size back to 0 after the loop.
    brasvel::textio::SetTextBlockSize(0);
}

const std::string kTen = "0123456789";
// "ab" followed by two 936 characters, D6 D0 and CE C4, so a cut after 3 bytes falls between a
// lead byte and its second byte.
const std::string kGbk = Hex("61 62 D6 D0 CE C4");

// Worked examples: 10 bytes by 3 on the text route give 012, 345, 678, 9; on the byte route the
// last piece takes the remainder. In guard_txt the third byte is the lead byte D6, so the first
// piece takes D0 too. In utf8_mark the converted text is C4 E3 BA C3 41; a 3-byte cut ends after
// the lead byte BA, so the piece grows to 4. In guard_uses_up_the_parts_text, 41 D6 D0 in 3 parts
// gives parts of 1 byte; the second takes D6 D0, and nothing is left for a third.
const FileCase kFileCases[] = {
    // The text route gives the remainder a piece of its own; the byte-exact one adds it to the last.
    {"size_text", 936, "x.txt", kTen, Op::BySize, 3, {"012", "345", "678", "9"}},
    {"size_bytes", 936, "x.dat", kTen, Op::BySize, 3, {"012", "345", "6789"}},
    {"size_case_counts", 936, "x.TXT", kTen, Op::BySize, 3, {"012", "345", "6789"}},
    {"size_no_extension", 936, "x", kTen, Op::BySize, 3, {"012", "345", "6789"}},
    {"size_one_below_file", 936, "x.dat", kTen, Op::BySize, 9, {"0123456789"}},
    {"parts3_text", 936, "x.txt", kTen, Op::IntoParts, 3, {"012", "345", "6789"}},
    {"parts3_bytes", 936, "x.dat", kTen, Op::IntoParts, 3, {"012", "345", "6789"}},
    {"parts4_text", 936, "x.txt", kTen, Op::IntoParts, 4, {"01", "23", "45", "6789"}},
    {"parts4_bytes", 936, "x.dat", kTen, Op::IntoParts, 4, {"01", "23", "45", "6789"}},
    {"parts_as_many_as_bytes",
     936,
     "x.dat",
     kTen,
     Op::IntoParts,
     10,
     {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    // Every text extension guards double-byte characters; everything else cuts bytes.
    {"guard_txt", 936, "x.txt", kGbk, Op::BySize, 3, {Hex("61 62 D6 D0"), Hex("CE C4")}},
    {"guard_css", 936, "x.css", kGbk, Op::BySize, 3, {Hex("61 62 D6 D0"), Hex("CE C4")}},
    {"guard_xml", 936, "x.xml", kGbk, Op::BySize, 3, {Hex("61 62 D6 D0"), Hex("CE C4")}},
    {"guard_html", 936, "x.html", kGbk, Op::BySize, 3, {Hex("61 62 D6 D0"), Hex("CE C4")}},
    {"guard_shtml", 936, "x.shtml", kGbk, Op::BySize, 3, {Hex("61 62 D6 D0"), Hex("CE C4")}},
    {"guard_js", 936, "x.js", kGbk, Op::BySize, 3, {Hex("61 62 D6 D0"), Hex("CE C4")}},
    {"guard_htm", 936, "x.htm", kGbk, Op::BySize, 3, {Hex("61 62 D6 D0"), Hex("CE C4")}},
    {"bytes_Txt", 936, "x.Txt", kGbk, Op::BySize, 3, {Hex("61 62 D6"), Hex("D0 CE C4")}},
    {"bytes_log", 936, "x.log", kGbk, Op::BySize, 3, {Hex("61 62 D6"), Hex("D0 CE C4")}},
    {"bytes_text", 936, "x.text", kGbk, Op::BySize, 3, {Hex("61 62 D6"), Hex("D0 CE C4")}},
    {"no_guard_in_1252", 1252, "x.txt", kGbk, Op::BySize, 3, {Hex("61 62 D6"), Hex("D0 CE C4")}},
    {"guard_in_parts",
     936,
     "x.txt",
     Hex("41 D6 D0 D6 D0 42 43"),
     Op::IntoParts,
     3,
     {Hex("41 D6 D0"), Hex("D6 D0"), "BC"}},
    {"guard_uses_up_the_parts_text", 936, "x.txt", Hex("41 D6 D0"), Op::IntoParts, 3, {"A", Hex("D6 D0")}},
    // Marked files are cut in their converted text; the pieces carry no mark.
    {"utf8_mark",
     936,
     "x.txt",
     Hex("EF BB BF E4 BD A0 E5 A5 BD 41"),
     Op::BySize,
     3,
     {Hex("C4 E3 BA C3"), "A"}},
    {"utf16_mark_parts_from_text",
     936,
     "x.txt",
     Hex("FF FE 41 00 42 00 43 00 44 00 45 00 46 00 47 00 48 00"),
     Op::IntoParts,
     4,
     {"AB", "CD", "EF", "GH"}},
    {"utf16_mark_alone", 936, "x.txt", Hex("FF FE"), Op::BySize, 1, {""}},
    // A NUL is a character like any other, wherever it stands.
    {"nul_in_text", 936, "x.txt", "abc\0defgh"s, Op::BySize, 2, {"ab", "c\0"s, "de", "fg", "h"}},
    {"nul_in_text_parts", 936, "x.txt", "abcdef\0ghijk"s, Op::IntoParts, 3, {"abcd", "ef\0g"s, "hijk"}},
    {"nul_first_and_last", 936, "x.txt", "\0abc\0"s, Op::BySize, 2, {"\0a"s, "bc", "\0"s}},
    {"utf16_zero_units",
     936,
     "x.txt",
     Hex("FF FE 41 00 00 00 2D 4E 00 00"),
     Op::BySize,
     2,
     {Hex("41 00"), Hex("D6 D0"), Hex("00")}},
    {"nul_kept_in_bytes", 936, "x.dat", "ab\0d"s, Op::BySize, 2, {"ab", "\0d"s}},
    // The marker cuts every file as text.
    {"marker_txt",
     936,
     "x.txt",
     "aaa hello bbb hello ccc",
     Op::AtMarker,
     0,
     {"aaa ", "hello bbb ", "hello ccc"}},
    {"marker_dat", 936, "x.dat", "helloXhelloY", Op::AtMarker, 0, {"", "helloX", "helloY"}},
    {"marker_no_extension", 936, "x", "abchello", Op::AtMarker, 0, {"abc", "hello"}},
    {"marker_utf8_mark",
     936,
     "x.txt",
     Hex("EF BB BF E4 BD A0 68 65 6C 6C 6F E5 A5 BD"),
     Op::AtMarker,
     0,
     {Hex("C4 E3"), Hex("68 65 6C 6C 6F BA C3")}},
    {"marker_utf16_mark",
     936,
     "x.txt",
     Hex("FF FE 60 4F 68 00 65 00 6C 00 6C 00 6F 00"),
     Op::AtMarker,
     0,
     {Hex("C4 E3"), "hello"}},
    {"marker_nul_before", 936, "x.txt", "ab\0c hellod"s, Op::AtMarker, 0, {"ab\0c "s, "hellod"}},
    {"marker_nul_after", 936, "x.txt", "x hello\0tail"s, Op::AtMarker, 0, {"x ", "hello\0tail"s}},
    {"marker_nul_between", 936, "x.txt", "a;b\0c;d\0"s, Op::AtMarker, 0, {"a", ";b\0c"s, ";d\0"s}, ";"},
    {"marker_holds_nul", 936, "x.txt", "a\0;b\0;c"s, Op::AtMarker, 0, {"a", "\0;b"s, "\0;c"s}, "\0;"s},
    {"marker_back_to_back", 936, "x.txt", "hellohello", Op::AtMarker, 0, {"", "hello", "hello"}},
    {"marker_no_overlap", 936, "x.txt", "aaaa", Op::AtMarker, 0, {"", "aa", "aa"}, "aa"},
    {"marker_second_byte_skipped_next_taken",
     936,
     "x.txt",
     Hex("81 41 41 42"),
     Op::AtMarker,
     0,
     {Hex("81 41"), "AB"},
     "A"},
    {"marker_second_byte_matches_in_1252",
     1252,
     "x.txt",
     Hex("81 41 42"),
     Op::AtMarker,
     0,
     {Hex("81"), "AB"},
     "A"},
    {"marker_chinese",
     936,
     "x.txt",
     Hex("C4 E3 BA C3 C4 E3"),
     Op::AtMarker,
     0,
     {"", Hex("C4 E3 BA C3"), Hex("C4 E3")},
     Hex("C4 E3")},
    {"marker_after_long_lead_run",
     936,
     "x.txt",
     Hex("D6 D6 D6 D6 D6 D6 D6 D6 D6 41 41"),
     Op::AtMarker,
     0,
     {Hex("D6 D6 D6 D6 D6 D6 D6 D6 D6 41"), "A"},
     "A"},
    {"marker_utf8_split_in_blocks",
     936,
     "x.txt",
     Hex("E4 BD A0 7C E5 A5 BD 7C E4 BD A0"),
     Op::AtMarker,
     0,
     {Hex("C4 E3"), Hex("7C BA C3"), Hex("7C C4 E3")},
     "|"},
    {"marker_utf16_odd_length",
     936,
     "x.txt",
     Hex("FF FE 61 00 7C 00 62 00 63"),
     Op::AtMarker,
     0,
     {"a", "|bc"},
     "|"},
    // The guard judges a piece on its own, counting back over long runs of lead-set bytes.
    {"guard_counts_back_in_piece",
     936,
     "x.txt",
     Hex("D6 D0 D6 D0 D6 D0 41"),
     Op::BySize,
     3,
     {Hex("D6 D0 D6 D0"), Hex("D6 D0 41")}},
    {"guard_run_longer_than_blocks",
     936,
     "x.txt",
     Hex("41 D6 D6 D6 D6 D6 D6 D6 D6 D6 D6 42"),
     Op::BySize,
     6,
     {Hex("41 D6 D6 D6 D6 D6 D6"), Hex("D6 D6 D6 D6 42")}},
    {"guard_piece_size_one", 936, "x.txt", Hex("D6 D0 41 42"), Op::BySize, 1, {Hex("D6 D0"), "A", "B"}},
    {"guard_lone_lead_byte_at_end", 936, "x.txt", Hex("61 62 D6"), Op::BySize, 2, {"ab", Hex("D6")}},
    {"guard_lead_byte_before_nul", 936, "x.txt", "ab\xD6\0cd"s, Op::BySize, 2, {"ab", "\xD6\0"s, "cd"}},
    {"nul_at_piece_end", 936, "x.txt", "abcd\0ef"s, Op::BySize, 2, {"ab", "cd", "\0e"s, "f"}},
    {"no_guard_in_1252_size_one",
     1252,
     "x.txt",
     Hex("D6 D0 41 42"),
     Op::BySize,
     1,
     {Hex("D6"), Hex("D0"), "A", "B"}},
    {"guard_utf8_converted_in_blocks",
     936,
     "x.txt",
     Hex("E4 BD A0 E5 A5 BD 41 E4 BD A0"),
     Op::BySize,
     1,
     {Hex("C4 E3"), Hex("BA C3"), "A", Hex("C4 E3")}},
    {"utf8_not_well_formed_late",
     936,
     "x.txt",
     Hex("E4 BD A0 41 42 C4 E3"),
     Op::BySize,
     3,
     {Hex("E4 BD A0 41"), Hex("42 C4 E3")}},
    {"utf16_odd_length", 936, "x.txt", Hex("FF FE 61 00 62 00 63"), Op::BySize, 1, {"a", "b", "c"}},
    {"one_byte_file_in_parts", 936, "x.txt", "ab", Op::IntoParts, 2, {"a", "b"}},
    {"parts_more_than_lines", 936, "x.txt", "a\nb\nc\n", Op::IntoParts, 5, {"a", "\n", "b", "\n", "c\n"}},
    {"parts_utf8_counted_in_text",
     936,
     "x.txt",
     Hex("E4 BD A0 E5 A5 BD E4 BD A0 E5 A5 BD"),
     Op::IntoParts,
     2,
     {Hex("C4 E3 BA C3"), Hex("C4 E3 BA C3")}},
};

// Each instance is named after its row's name field.
INSTANTIATE_TEST_SUITE_P(Examples, SplitFiles, testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplitFiles, NothingWrittenWhenThereIsNothingToCut)
{
    SetAnsiCodePage(936);
    // "more parts than text bytes" is a UTF-16 file whose text is the single byte A, too short for
    // two parts. "marker on a second byte" finds A only as the second byte of 81 41, so there is
    // no marker.
    const struct {
        const char* name;
        const char* fileName;
        std::string content;
        Op op;
        std::int64_t value;
        std::string_view marker;
        CutOutcome outcome;
    } cases[] = {
        {"empty file by size", "x.dat", "", Op::BySize, 1, {}, CutOutcome::TooSmall},
        {"size equal to file", "x.txt", kTen, Op::BySize, 10, {}, CutOutcome::TooSmall},
        {"size above file", "x.dat", kTen, Op::BySize, 11, {}, CutOutcome::TooSmall},
        {"one part", "x.txt", kTen, Op::IntoParts, 1, {}, CutOutcome::TooSmall},
        {"empty file in parts", "x.txt", "", Op::IntoParts, 2, {}, CutOutcome::TooSmall},
        {"more parts than bytes", "x.dat", kTen, Op::IntoParts, 11, {}, CutOutcome::TooSmall},
        {"more parts than text bytes",
         "x.txt",
         Hex("FF FE 41 00"),
         Op::IntoParts,
         2,
         {},
         CutOutcome::TooSmall},
        {"marker absent", "x.txt", "Hello world", Op::AtMarker, 0, "hello", CutOutcome::MarkerNotFound},
        {"marker empty", "x.txt", "hello", Op::AtMarker, 0, "", CutOutcome::MarkerNotFound},
        {"marker on a second byte", "x.txt", Hex("81 41 42"), Op::AtMarker, 0, "A",
         CutOutcome::MarkerNotFound},
        {"marker in an empty file", "x.txt", "", Op::AtMarker, 0, "a", CutOutcome::MarkerNotFound},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path input = dir / c.fileName;
        WriteFile(input, c.content);
        EXPECT_EQ(Split(c.op, input, c.value, c.marker), c.outcome) << c.name;
        // Nothing is created when there is nothing to cut: only the input remains.
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{c.fileName}) << c.name;
    }
}

TEST(SplitFiles, OptionsChooseTheRouteAndTheRemainderAndTellTheCount)
{
    SetAnsiCodePage(936);
    // "no remainder, no empty piece": 10 bytes by 5 with the remainder apart gives exactly two
    // pieces. "parts as text" forces the text route on a .dat: 6 bytes in 4 parts are 1 byte each,
    // the third takes D6 D0, and the last takes the rest. The marker row cuts at "a" even on the
    // byte route, giving an empty first piece.
    const struct {
        const char* name;
        const char* fileName;
        std::string content;
        Op op;
        std::int64_t value;
        Route route;
        bool remainderApart;
        std::vector<std::string> pieces;
    } cases[] = {
        {"text forced", "x.dat", kTen, Op::BySize, 3, Route::Text, false, {"012", "345", "678", "9"}},
        {"bytes forced", "x.txt", kTen, Op::BySize, 3, Route::Bytes, false, {"012", "345", "6789"}},
        {"remainder apart",
         "x.dat",
         kTen,
         Op::BySize,
         3,
         Route::ByExtension,
         true,
         {"012", "345", "678", "9"}},
        {"no remainder, no empty piece",
         "x.dat",
         kTen,
         Op::BySize,
         5,
         Route::ByExtension,
         true,
         {"01234", "56789"}},
        {"parts as bytes",
         "x.txt",
         kGbk,
         Op::IntoParts,
         2,
         Route::Bytes,
         false,
         {Hex("61 62 D6"), Hex("D0 CE C4")}},
        {"parts as text",
         "x.dat",
         kGbk,
         Op::IntoParts,
         4,
         Route::Text,
         false,
         {Hex("61"), Hex("62"), Hex("D6 D0"), Hex("CE C4")}},
        {"marker", "x.dat", "a1a2a3", Op::AtMarker, 0, Route::Bytes, false, {"", "a1", "a2", "a3"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path input = dir / c.fileName;
        WriteFile(input, c.content);
        std::int64_t count = 0;
        // pieceCount points at count, which the cut fills with the number of pieces written.
        const CutOptions options{.route = c.route, .remainderApart = c.remainderApart, .pieceCount = &count};
        const auto size = static_cast<std::int64_t>(c.content.size());
        const CutOutcome outcome =
            c.op == Op::BySize      ? CutBySize(TextOfPath(input), size, c.value, nullptr, options)
            : c.op == Op::IntoParts ? CutIntoParts(TextOfPath(input), size, c.value, nullptr, options)
                                    : CutByString(TextOfPath(input), "a", nullptr, options);
        ASSERT_EQ(outcome, CutOutcome::Done) << c.name;
        EXPECT_EQ(PieceContents(input), c.pieces) << c.name;
        EXPECT_EQ(count, static_cast<std::int64_t>(c.pieces.size())) << c.name;
    }
}

// Losses are told once, before any piece is in place: a sink that refuses them stops the split, and nothing
// of it remains.
TEST(SplitFiles, LossesAreToldOnceBeforeThePiecesAreInPlace)
{
    // A sink that counts loss reports and, while refuse is set, throws from CharactersLost.
    class Refuser : public platform::ProgressSink
    {
    public:
        void Advance(std::int64_t, std::int64_t) override {}
        bool Cancelled() override { return false; }
        void CharactersLost(const fs::path&, const platform::ConversionLosses& losses) override
        {
            ++told;
            // Keeps the number of characters replaced by question marks in the latest report.
            lost = losses.questionMarks.characters;
            if (refuse)
                throw std::runtime_error("refused");
        }
        bool refuse = true;
        int told = 0;
        std::int64_t lost = 0;
    };
    SetAnsiCodePage(936);
    // UTF-8 with two characters 936 lacks (U+20A9).
    const std::string content = "ab\xE2\x82\xA9\ncd\nef\xE2\x82\xA9\ngh\n";
    const auto size = static_cast<std::int64_t>(content.size());
    // Five cuts of the same UTF-8 text, each taking the path and the sink.
    const std::function<CutOutcome(const std::string&, platform::ProgressSink*)> splits[] = {
        [&](const std::string& in, platform::ProgressSink* sink) { return CutBySize(in, size, 4, sink); },
        [&](const std::string& in, platform::ProgressSink* sink) { return CutIntoParts(in, size, 3, sink); },
        [&](const std::string& in, platform::ProgressSink* sink) { return CutByString(in, "c", sink); },
        [&](const std::string& in, platform::ProgressSink* sink) {
            return CutLinesBySize(in, size, 4, sink);
        },
        [&](const std::string& in, platform::ProgressSink* sink) {
            return CutLinesIntoParts(in, size, 3, sink);
        },
    };
    // Each cut runs twice on a fresh folder: once refused, once heard out.
    for (std::size_t i = 0; i < std::size(splits); ++i) {
        TempDir dir;
        WriteFile(dir / "x.txt", content);
        Refuser refuser;
        // The thrown refusal reaches the caller, and the folder holds only the input.
        EXPECT_THROW(splits[i](TextOfPath(dir / "x.txt"), &refuser), std::runtime_error) << "split " << i;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"x.txt"}) << "split " << i;
        Refuser listener;
        listener.refuse = false;
        EXPECT_EQ(splits[i](TextOfPath(dir / "x.txt"), &listener), CutOutcome::Done) << "split " << i;
        // Both lost characters come in a single report.
        EXPECT_EQ(listener.told, 1) << "split " << i;
        EXPECT_EQ(listener.lost, 2) << "split " << i;
    }
}

TEST(SplitFiles, ASecondSplitReplacesPiecesOfTheSameNumbers)
{
    TempDir dir;
    const fs::path input = dir / "x.dat";
    WriteFile(input, kTen);
    for (int number = 1; number <= 4; ++number)
        WriteFile(PieceFileName(TextOfPath(input), number), "old");
    // Two parts of 10 bytes replace pieces 1 and 2; pieces 3 and 4 from before stay as they were.
    ASSERT_EQ(CutIntoParts(TextOfPath(input), 10, 2), CutOutcome::Done);
    EXPECT_EQ(PieceContents(input), (std::vector<std::string>{"01234", "56789", "old", "old"}));
}

TEST(SplitFiles, NamesAreTheTextOfThePath)
{
    SetAnsiCodePage(936);
    TempDir dir;
#ifdef _WIN32
    // UTF-8, as paths are held here: 中文, Korean and an emoji, most of them outside the ANSI code page.
    const std::string name = "\xE4\xB8\xAD\xE6\x96\x87\xED\x95\x9C\xF0\x9F\x98\x80.txt";
#else
    // GBK bytes, not UTF-8: the name is used as it is.
    const std::string name = "\xD6\xD0\xCE\xC4.txt";
#endif
    // The name is turned into a path from its text form on each platform.
    const fs::path input = dir.Path() / brasvel::platform::PathFromText(name);
    WriteFile(input, kTen);
    ASSERT_EQ(CutBySize(TextOfPath(input), 10, 5), CutOutcome::Done);
    // Each piece is named from the input's full name with _N.txt after it, here name_1.txt and
    // name_2.txt.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{name, name + "_1.txt", name + "_2.txt"}));
}

// Runs action and returns the message of an Error it throws, or "(no error)" when it returns;
// other exception types propagate.
template <typename Error> std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(SplitErrors, MissingInputCannotBeOpened)
{
    TempDir dir;
    for (const char* name : {"gone.txt", "gone.dat"}) {
        const std::string path = TextOfPath(dir / name);
        // The expected message quotes the path text and appends the reason for a missing file.
        const std::string expected = "Cannot open file \"" + path + "\". " + ReasonText(Reason::NoFile);
        EXPECT_EQ(MessageOf<platform::FileOpenError>([&] { CutBySize(path, 10, 3); }), expected);
        EXPECT_EQ(MessageOf<platform::FileOpenError>([&] { CutIntoParts(path, 10, 3); }), expected);
        EXPECT_EQ(MessageOf<platform::FileOpenError>([&] { CutByString(path, "a"); }), expected);
    }
    // A failed open creates nothing in the folder.
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(SplitErrors, APieceThatCannotBeCreatedLeavesTheFolderAsItWas)
{
    SetAnsiCodePage(936);
    for (const Op op : {Op::BySize, Op::IntoParts, Op::AtMarker}) {
        for (const char* name : {"x.txt", "x.dat"}) {
            TempDir dir;
            const fs::path input = dir / name;
            // 18 bytes with three markers, so every op reaches piece 2: pieces of 6, three parts,
            // or a cut at each hello.
            WriteFile(input, "hello1hello2hello3");
            WriteFile(PieceFileName(TextOfPath(input), 1), "old");
            // Piece 2's name is taken by a folder.
            const fs::path blocked = PieceFileName(TextOfPath(input), 2);
            fs::create_directory(blocked);
            const std::string message = MessageOf<platform::FileCreateError>(
                [&] { Split(op, input, op == Op::BySize ? 6 : 3, "hello"); });
            EXPECT_EQ(message,
                      "Cannot create file \"" + TextOfPath(blocked) + "\". " + ReasonText(Reason::Folder));
            EXPECT_EQ(ReadFile(PieceFileName(TextOfPath(input), 1)), "old") << "a split is all or nothing";
            EXPECT_FALSE(fs::exists(PieceFileName(TextOfPath(input), 3)));
            // The input, the older piece 1, and the blocking folder.
            EXPECT_EQ(dir.Entries().size(), 3u) << "no temporary file left";
        }
    }
}

TEST(SplitErrors, AnInputShorterThanItsSizeLeavesNoPiece)
{
    TempDir dir;
    const fs::path input = dir / "x.dat";
    WriteFile(input, kTen);
    // CutBinary is given a size of 20 for a 10-byte file, so reading runs short and throws.
    EXPECT_EQ(MessageOf<platform::StreamReadError>([&] { CutBinary(TextOfPath(input), 20, 3, 3); }),
              "Stream read error");
    // No piece is left once the read fails.
    EXPECT_TRUE(PieceContents(input).empty());
    EXPECT_EQ(dir.Entries().size(), 1u);
}

// The text routes read in blocks agree with the in-memory reference on random files: GBK-like bytes with
// long lead-set runs and NULs, UTF-8 with and without a mark (sometimes broken late), UTF-16 of odd length.
TEST(SplitText, AgreesWithTheInMemoryReference)
{
    std::mt19937 random(7);
    // Entries of one or more bytes: lead-set bytes, ASCII, a NUL, a whole UTF-8 character, and the
    // lone first byte E5.
    const std::string alphabet[] = {
        "a", "\n", "\xD6", "\xD0", "\x81", "A", "\xE4\xBD\xA0", "\xE5", std::string(1, '\0'), "ab"};
    // Two of the four entries are empty, so half the files have no mark.
    const std::string marks[] = {"", "", "\xEF\xBB\xBF", "\xFF\xFE"};
    TempDir dir;
    const fs::path input = dir / "in.txt";
    for (int round = 0; round < 400; ++round) {
        // Code page 936 on three rounds in four, 1252 on the rest.
        SetAnsiCodePage(random() % 4 ? 936 : 1252);
        std::string file = marks[random() % std::size(marks)];
        // Up to 29 alphabet entries after the mark.
        for (std::size_t n = random() % 30; n > 0; --n)
            file += alphabet[random() % std::size(alphabet)];
        const Op op = static_cast<Op>(random() % 3);
        // A piece size or part count from 1 to 6.
        const std::int64_t value = 1 + static_cast<std::int64_t>(random() % 6);
        // A marker from the alphabet, sometimes with "a" after it.
        const std::string marker = alphabet[random() % std::size(alphabet)] + (random() % 2 ? "a" : "");
        const std::size_t block = 1 + random() % 9;
        // The folder is emptied each round, so pieces of an earlier file cannot be counted.
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            fs::remove(entry.path());
        WriteFile(input, file);
        brasvel::textio::SetTextBlockSize(block);
        // The outcome is not checked; the pieces written are compared with the reference below.
        Split(op, input, value, marker);
        const auto expected = brasvel::reference::SplitText(file, ModeOf(op), value, marker);
        ASSERT_EQ(PieceContents(input), expected)
            << ToHex(file) << " op " << static_cast<int>(op) << " value " << value << " marker "
            << ToHex(marker) << " block " << block;
        // Nothing beyond the pieces and the input remains.
        ASSERT_EQ(dir.Entries().size(), 1 + expected.size());
    }
    // Back to block size 0 for the tests after this one.
    brasvel::textio::SetTextBlockSize(0);
}

} // namespace
