/*
 * Compares the split command's pieces with two references: coreutils split for the byte route, and
 * the library's cut calls for what the window produces. It then checks that --lines keeps lines
 * and GBK characters whole, and that --text and --binary force a route against the file's
 * extension. Each test writes its input into a fresh TempDir, runs the command line there and
 * reads the pieces back with PieceContents. The GBK tests set the process's code page to 936, so
 * the library calls run in the same code page that --codepage gives the command line.
 */
#include "cliprocess.h"

#include "platform/codepage.h"
#include "split/cut.h"
#include "split/piecename.h"
#include "support/testsupport.h"
#include "textio/text.h"

#include <gtest/gtest.h>


namespace
{
using namespace brasvel::test;
namespace fs = std::filesystem;
namespace split = brasvel::split;

// The files `split` wrote in the folder (named x..), in order.
std::vector<std::string> CoreutilsPieces(const TempDir& dir)
{
    std::vector<std::string> pieces;
    for (const std::string& name : dir.Entries()) {
        // rfind from position 0 matches only at the start, so only the names beginning with x are
        // kept, matching the prefix x given to coreutils split; Entries gives the order.
        if (name.rfind("x", 0) == 0)
            pieces.push_back(ReadFile(dir / name));
    }
    return pieces;
}

// A GBK text with lines, CR LF breaks and a line longer than a piece.
std::string GbkText()
{
    const std::string chinese = Hex("C4 E3 BA C3 CA C0 BD E7");
    std::string text;
    // 40 lines, each of eight GBK bytes and "line N"; the lines with i divisible by 3 (0, 3, 6, …)
    // end in CR LF, the others in LF.
    for (int i = 0; i < 40; ++i)
        text += chinese + "line " + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
    // Then 30 × 8 = 240 bytes with no break, a line longer than a piece of 50 or 100.
    for (int i = 0; i < 30; ++i)
        text += chinese;
    text += "\nhello " + chinese + "\nend";
    return text;
}

TEST(CliSplit, ByteRouteCutsAsCoreutilsSplitDoes)
{
    // 5 MiB plus 12345 bytes, which neither 1M nor 1MB divides, so the last piece is short.
    const std::string data = RandomBytes((std::size_t{5} << 20) + 12345, 3);
    const struct {
        std::vector<std::string> ours, theirs;
    } cases[] = {
        {{"--size", "1M"}, {"-b", "1M"}},
        {{"--size", "1MB"}, {"-b", "1MB"}},
        {{"--parts", "7"}, {"-n", "7"}},
    };
    for (const auto& c : cases) {
        TempDir ours, theirs;
        WriteFile(ours / "data.bin", data);
        WriteFile(theirs / "data.bin", data);
        std::vector<std::string> arguments = {"split"};
        arguments.insert(arguments.end(), c.ours.begin(), c.ours.end());
        arguments.push_back("data.bin");
        const CliResult result = RunCli(arguments, ours.Path());
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        std::vector<std::string> splitArguments = c.theirs;
        // With prefix x, coreutils names the pieces xaa, xab and so on, which sort in piece order.
        splitArguments.insert(splitArguments.end(), {"data.bin", "x"});
        ASSERT_EQ(RunCli(splitArguments, theirs.Path(), "split").status, 0);
        const auto pieces = PieceContents(ours / "data.bin");
        // More than one piece, so the comparison does not pass on one untouched copy alone.
        EXPECT_GT(pieces.size(), 1u) << c.ours[0] << " " << c.ours[1];
        EXPECT_TRUE(pieces == CoreutilsPieces(theirs)) << c.ours[0] << " " << c.ours[1];
    }
}

// The command line makes the window's own core call, except that by size no piece is larger: the byte route
// gives the remainder a piece of its own, and a text piece ends before a character it cannot hold whole.
TEST(CliSplit, SameAsTheWindowExceptTheByteRemainder)
{
    brasvel::platform::SetAnsiCodePage(936);
    const std::string text = GbkText();
    const std::string marker = "hello";
    const auto size = static_cast<std::int64_t>(text.size());
    const struct {
        const char* fileName;
        std::vector<std::string> arguments;
        std::function<split::CutOutcome(const std::string&)> window;
    } cases[] = {
        {"t.txt",
         {"--size", "100"},
         [&](const std::string& in) {
             split::CutOptions options;
             // noneLarger and the file's own encoding make the library cut as the command line
             // does by size on a text file.
             options.noneLarger = true;
             options.ownEncoding = brasvel::textio::EncodingOfFile(in);
             return split::CutBySize(in, size, 100, nullptr, options);
         }},
        {"t.txt", {"--parts", "6"}, [&](const std::string& in) { return split::CutIntoParts(in, size, 6); }},
        {"t.txt",
         {"--marker", "hello"},
         [&](const std::string& in) { return split::CutByString(in, marker); }},
        {"t.dat", {"--parts", "6"}, [&](const std::string& in) { return split::CutIntoParts(in, size, 6); }},
        {"t.dat", {"--size", "100"}, [&](const std::string& in) { return split::CutBySize(in, size, 100); }},
    };
    for (const auto& c : cases) {
        TempDir cli, window;
        WriteFile(cli / c.fileName, text);
        WriteFile(window / c.fileName, text);
        std::vector<std::string> arguments = {"--codepage", "936", "split"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.push_back(c.fileName);
        const CliResult result = RunCli(arguments, cli.Path());
        ASSERT_EQ(result.status, 0) << result.err;
        ASSERT_EQ(c.window((window / c.fileName).native()), split::CutOutcome::Done);
        auto cliPieces = PieceContents(cli / c.fileName);
        const auto windowPieces = PieceContents(window / c.fileName);
        // Only the byte route by size differs: the command line's last piece, at most 100 bytes,
        // is the library's last piece split in two, so appending it to the piece before undoes
        // that for the comparison.
        if (std::string(c.fileName) == "t.dat" && c.arguments[0] == "--size") {
            ASSERT_EQ(cliPieces.size(), windowPieces.size() + 1);
            EXPECT_LE(cliPieces.back().size(), 100u);
            cliPieces[cliPieces.size() - 2] += cliPieces.back();
            cliPieces.pop_back();
        }
        EXPECT_TRUE(cliPieces == windowPieces) << c.fileName << " " << c.arguments[0];
    }
}

TEST(CliSplit, LinesKeepLinesAndCharactersWhole)
{
    brasvel::platform::SetAnsiCodePage(936);
    const std::string text = GbkText();
    // The third mode must be refused, since --lines cannot go with --binary.
    const std::vector<std::string> modes[] = {
        {"--size", "50"}, {"--parts", "5"}, {"--parts", "5", "--binary"}};
    for (const auto& mode : modes) {
        TempDir dir;
        // No text extension: --lines cuts text all the same.
        WriteFile(dir / "t.log", text);
        std::vector<std::string> arguments = {"--codepage", "936", "split", "--lines", "t.log"};
        // The mode's options go right after "split", at index 3, and before --lines.
        arguments.insert(arguments.begin() + 3, mode.begin(), mode.end());
        const CliResult result = RunCli(arguments, dir.Path());
        // Only the --binary mode has three words; it must fail with status 2 and leave t.log alone
        // in the folder.
        if (mode.size() == 3) {
            EXPECT_EQ(result.status, 2) << "--lines with --binary";
            EXPECT_EQ(dir.Entries().size(), 1u);
            continue;
        }
        ASSERT_EQ(result.status, 0) << result.err;
        const auto pieces = PieceContents(dir / "t.log");
        std::string joined;
        std::size_t cutInLine = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            joined += pieces[i];
            if (i + 1 == pieces.size())
                break;
            const std::string& piece = pieces[i];
            // No piece but the last may end on a lead byte, which would cut a GBK character in
            // two.
            ASSERT_NE(brasvel::textio::ByteKindAt(piece, piece.size() - 1), brasvel::textio::ByteKind::Lead);
            if (mode[0] == "--size") {
                EXPECT_LE(piece.size(), 50u);
            }
            // A piece that does not end a line (CR LF cut in two among them) is counted.
            if (piece.back() != '\n')
                ++cutInLine;
        }
        EXPECT_EQ(joined, text) << mode[0];
        // By parts, exactly five pieces, each ending at a line break.
        if (mode[0] == "--parts") {
            EXPECT_EQ(pieces.size(), 5u);
            EXPECT_EQ(cutInLine, 0u);
        } else {
            // Only the line of 240 bytes is cut inside: into pieces of 50 and a rest that starts the next.
            EXPECT_EQ(cutInLine, 4u);
        }
    }
    TempDir dir;
    WriteFile(dir / "t.txt", text);
    // --marker and --lines together must be refused with status 2.
    EXPECT_EQ(RunCli({"split", "--marker", "a", "--lines", "t.txt"}, dir.Path()).status, 2);
}

TEST(CliSplit, RoutesCanBeForcedAndPiecesNamed)
{
    brasvel::platform::SetAnsiCodePage(936);
    // With --size 3, the text route gives three pieces of 2 bytes and never cuts a byte pair,
    // while the byte route gives two pieces of 3 bytes and cuts the middle pair.
    const std::string text = Hex("61 62 D6 D0 CE C4");
    const struct {
        const char* fileName;
        const char* route;
        std::vector<std::string> pieces;
    } cases[] = {
        {"x.dat", "--text", {Hex("61 62"), Hex("D6 D0"), Hex("CE C4")}},
        {"x.txt", "--binary", {Hex("61 62 D6"), Hex("D0 CE C4")}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir / c.fileName, text);
        // Each case forces the route against its extension; --verbose prints each piece's name on
        // standard output, one per line.
        const CliResult result = RunCli(
            {"--codepage", "936", "split", "--size", "3", c.route, "--verbose", c.fileName}, dir.Path());
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(PieceContents(dir / c.fileName), c.pieces) << c.route;
        const std::string extension = split::ExtensionOf(c.fileName);
        std::string names;
        for (std::size_t number = 1; number <= c.pieces.size(); ++number)
            names += std::string(c.fileName) + "_" + std::to_string(number) + extension + "\n";
        EXPECT_EQ(result.out, names);
    }
}

} // namespace
