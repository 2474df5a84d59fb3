/*
 * Checks the line-aware cutters, by size and into a number of parts, against plain reference
 * readings of the whole text. Each example is first checked against the reference. It is then cut
 * for several text block sizes, comparing the pieces written, the reported piece count and the
 * files left in the directory. Another test checks that a TooSmall outcome writes nothing, and a
 * random test compares cuts of generated files with the reference applied to the text as loaded.
 * Code page 936 is set before cutting, and the block size is put back to 0 at the end.
 */
#include "split/cut.h"
#include "split/piecename.h"

#include "platform/codepage.h"
#include "platform/pathtext.h"
#include "support/reference.h"
#include "support/testsupport.h"
#include "textio/text.h"
#include "textio/textfile.h"
#include "textio/textsource.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using brasvel::platform::TextOfPath;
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
namespace textio = brasvel::textio;

enum class Mode { BySize, IntoParts };

// Reads the file's byte size first and passes it with the path text to the chosen cutter; a
// non-null count is handed on through options.pieceCount so the cutter can report how many pieces
// it wrote.
CutOutcome CutLines(Mode mode, const fs::path& input, std::int64_t value, std::int64_t* count = nullptr)
{
    CutOptions options;
    options.pieceCount = count;
    const std::int64_t size = textio::FileSizeOf(input);
    return mode == Mode::BySize ? CutLinesBySize(TextOfPath(input), size, value, nullptr, options)
                                : CutLinesIntoParts(TextOfPath(input), size, value, nullptr, options);
}

// The rules read plainly, on the whole Text at once.
std::vector<std::string> ReferenceBySize(std::string_view text, std::int64_t size)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    const auto pieceSize = static_cast<std::size_t>(size);
    // Keeps cutting while more than one piece's worth remains, so the tail of at most pieceSize
    // bytes becomes the last piece.
    while (text.size() - start > pieceSize) {
        // The cut goes just after the last line feed inside the window, keeping whole lines
        // together; e.g. "aa\nbb\ncc\ndd\n" with size 7 finds the line feed at 5 and cuts at 6.
        const std::size_t lf = text.substr(start, pieceSize).rfind('\n');
        std::size_t cut = start + pieceSize;
        // Without a line feed the cut stays at the window end, unless the byte there is a trail
        // byte: the cut then moves back one, or forward one when pieces are a single byte, so the
        // piece is never empty.
        if (lf != std::string_view::npos)
            cut = start + lf + 1;
        else if (textio::ByteKindAt(text.substr(start), pieceSize) == textio::ByteKind::Trail)
            cut = pieceSize > 1 ? cut - 1 : cut + 1;
        pieces.emplace_back(text.substr(start, cut - start));
        start = cut;
    }
    // An empty text still gives one empty piece.
    if (start < text.size() || pieces.empty())
        pieces.emplace_back(text.substr(start));
    return pieces;
}

std::vector<std::string> ReferenceIntoParts(std::string_view text, std::int64_t parts)
{
    std::vector<std::string> pieces;
    // Integer share; e.g. 14 bytes in 3 parts gives share 4.
    const std::size_t share = text.size() / static_cast<std::size_t>(parts);
    std::size_t start = 0;
    for (std::int64_t k = 1; k < parts; ++k) {
        // The k-th cut must fall at least one byte past the previous one, so no piece is empty.
        const std::size_t target = std::max(static_cast<std::size_t>(k) * share, start + 1);
        // Searching from target-1 takes the first line end at or past target; for
        // "a\nbb\nccc\ndddd\n" the targets 4 and 8 find line feeds at 4 and 8, giving cuts at 5
        // and 9.
        const std::size_t lf = text.find('\n', target - 1);
        // Stops once no line feed is left or the only one left is the last byte, so fewer pieces
        // than parts can come out and the last piece is never empty.
        if (lf == std::string_view::npos || lf + 1 >= text.size())
            break;
        pieces.emplace_back(text.substr(start, lf + 1 - start));
        start = lf + 1;
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

// One example: the input bytes, the cutter, its size or part count, and the pieces it must write.
struct LineCase {
    const char* name;
    std::string content;
    Mode mode;
    std::int64_t value;
    std::vector<std::string> pieces;
};

const LineCase kLineCases[] = {
    {"whole lines that fit", "aa\nbb\ncc\ndd\n", Mode::BySize, 7, {"aa\nbb\n", "cc\ndd\n"}},
    {"CR LF stays together", "a\r\nb\r\nc\r\n", Mode::BySize, 5, {"a\r\n", "b\r\n", "c\r\n"}},
    {"long line cut, its rest joins the next lines",
     "abcdefgh\nx\ny\n",
     Mode::BySize,
     5,
     {"abcde", "fgh\n", "x\ny\n"}},
    {"long line cut before a character that does not fit",
     Hex("61 D6 D0 CE C4 0A"),
     Mode::BySize,
     4,
     {Hex("61 D6 D0"), Hex("CE C4 0A")}},
    {"piece of one byte keeps a character whole", Hex("D6 D0 41"), Mode::BySize, 1, {Hex("D6 D0"), "A"}},
    {"no line break at the end", "aa\nbbbb", Mode::BySize, 4, {"aa\n", "bbbb"}},
    {"a NUL is a character like any other", "aa\nbb\0cc\n"s, Mode::BySize, 3, {"aa\n", "bb\0"s, "cc\n"}},
    {"parts at the first line end past each share",
     "a\nbb\nccc\ndddd\n",
     Mode::IntoParts,
     3,
     {"a\nbb\n", "ccc\n", "dddd\n"}},
    {"parts past a long line",
     std::string(20, 'x') + "\na\nb\n",
     Mode::IntoParts,
     3,
     {std::string(20, 'x') + "\n", "a\n", "b\n"}},
    {"fewer lines than parts", "abc\ndef", Mode::IntoParts, 5, {"abc\n", "def"}},
    {"one line, one piece", "abcdef\n", Mode::IntoParts, 2, {"abcdef\n"}},
};

class LineCuts : public testing::TestWithParam<LineCase>
{
};

TEST_P(LineCuts, WritesThePieces)
{
    const LineCase& c = GetParam();
    SetAnsiCodePage(936);
    const std::string& text = c.content;
    EXPECT_EQ(c.mode == Mode::BySize ? ReferenceBySize(text, c.value) : ReferenceIntoParts(text, c.value),
              c.pieces)
        << "the plain reading";
    // The block sizes 1, 2, 3 and 7 put block edges inside lines and characters; 0 is also the
    // value restored after the loop.
    for (const std::size_t block : {1, 2, 3, 7, 0}) {
        textio::SetTextBlockSize(block);
        TempDir dir;
        const fs::path input = dir / "x.dat";
        WriteFile(input, c.content);
        std::int64_t count = 0;
        ASSERT_EQ(CutLines(c.mode, input, c.value, &count), CutOutcome::Done) << "block " << block;
        EXPECT_EQ(PieceContents(input), c.pieces) << "block " << block;
        EXPECT_EQ(count, static_cast<std::int64_t>(c.pieces.size()));
        // The directory must hold the input plus exactly one file per piece.
        EXPECT_EQ(dir.Entries().size(), 1 + c.pieces.size());
    }
    textio::SetTextBlockSize(0);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_'.
INSTANTIATE_TEST_SUITE_P(Examples, LineCuts, testing::ValuesIn(kLineCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST(LineCuts, NothingWrittenWhenThereIsNothingToCut)
{
    SetAnsiCodePage(936);
    const struct {
        const char* name;
        std::string content;
        Mode mode;
        std::int64_t value;
    } cases[] = {
        {"size equal to file", "ab\ncd\n", Mode::BySize, 6},
        {"one part", "ab\ncd\n", Mode::IntoParts, 1},
        {"more parts than text bytes", Hex("EF BB BF 41 0A"), Mode::IntoParts, 3},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir / "x.txt", c.content);
        // Each case would give a single piece, so the cutter returns TooSmall and only the input
        // stays in the directory.
        EXPECT_EQ(CutLines(c.mode, dir / "x.txt", c.value), CutOutcome::TooSmall) << c.name;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"x.txt"}) << c.name;
    }
}

// Random files, converted or not, in random blocks: the pieces are the plain reading's of the loaded Text.
TEST(LineCuts, AgreeWithThePlainReading)
{
    // The fixed seed makes every round repeatable.
    std::mt19937 random(11);
    // The alphabet mixes line ends, lone high bytes and multi-byte sequences, so cuts fall inside
    // characters and next to line ends.
    const std::string alphabet[] = {"a", "\n", "\r\n", "\xD6", "\xD0", "\x81", "\xE4\xBD\xA0", "bc", "\n\n"};
    // Two empty entries make a file start without the mark in about two rounds out of three.
    const std::string marks[] = {"", "", "\xEF\xBB\xBF"};
    TempDir dir;
    const fs::path input = dir / "in.txt";
    for (int round = 0; round < 400; ++round) {
        SetAnsiCodePage(936);
        std::string file = marks[random() % std::size(marks)];
        for (std::size_t n = random() % 40; n > 0; --n)
            file += alphabet[random() % std::size(alphabet)];
        const Mode mode = random() % 2 ? Mode::BySize : Mode::IntoParts;
        const std::int64_t value = 1 + static_cast<std::int64_t>(random() % 8);
        const std::size_t block = 1 + random() % 9;
        // Removes the previous round's pieces and input before the new input is written.
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            fs::remove(entry.path());
        WriteFile(input, file);
        textio::SetTextBlockSize(block);
        const CutOutcome outcome = CutLines(mode, input, value);
        // The expected pieces come from the text as loaded rather than from the raw file bytes,
        // since the file may be converted on loading.
        const std::string text = brasvel::reference::LoadText(input);
        // A TooSmall outcome must leave no pieces at all.
        const auto expected = outcome == CutOutcome::TooSmall ? std::vector<std::string>{}
                              : mode == Mode::BySize          ? ReferenceBySize(text, value)
                                                              : ReferenceIntoParts(text, value);
        ASSERT_EQ(PieceContents(input), expected)
            << ToHex(file) << (mode == Mode::BySize ? " by size " : " parts ") << value << " block " << block;
        // No piece but the last (where the text may end on one) ends on a lead byte.
        for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
            ASSERT_NE(textio::ByteKindAt(expected[i], expected[i].size() - 1), textio::ByteKind::Lead)
                << ToHex(file);
        }
    }
    textio::SetTextBlockSize(0);
}

} // namespace
