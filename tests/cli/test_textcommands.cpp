/*
 * Runs the merge, replace and convert commands on small files and checks the bytes written and the
 * messages on stderr. Merge is tested plain and by markers, and replace is tested on GBK and UTF-8
 * files. Convert is tested on a UTF-8 text whose characters partly lack a form in code page 936.
 * The last tests show that only convert changes an encoding, and that --strict makes a lossy
 * conversion write nothing.
 */
#include "cliprocess.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace brasvel::test;

const std::string kGbkHello = Hex("C4 E3 BA C3"); // 你好 in GBK

TEST(CliMerge, PlainAndByMarkers)
{
    TempDir dir;
    WriteFile(dir / "a.txt", "qqS123Exx");
    WriteFile(dir / "b.txt", "mmSabcE");
    // With --markers, each input keeps only its span from S to E, so "qqS123Exx" gives "S123E"; a
    // start marker found in neither input fails with status 1.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string merged; // empty: out.txt is not written
    } cases[] = {
        {{"merge", "-o", "out.txt", "a.txt", "b.txt"}, 0, "qqS123ExxmmSabcE"},
        {{"merge", "-o", "out.txt", "--markers", "S", "E", "a.txt", "b.txt"}, 0, "S123ESabcE"},
        {{"merge", "-o", "out.txt", "--markers", "Z", "E", "a.txt", "b.txt"}, 1, ""},
    };
    for (const auto& c : cases) {
        // out.txt is removed before each case, so a failing case is seen to write nothing rather
        // than leaving the previous case's output in place.
        std::filesystem::remove(dir / "out.txt");
        const CliResult result = RunCli(c.arguments, dir.Path());
        EXPECT_EQ(result.status, c.status) << result.err;
        if (c.merged.empty()) {
            EXPECT_NE(
                result.err.find("brasvel-cli: no span from the start marker to the end marker was found"),
                std::string::npos)
                << result.err;
            EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
        } else {
            EXPECT_EQ(ReadFile(dir / "out.txt"), c.merged);
        }
    }
    // The output may be one of the inputs: it is read with its old content.
    ASSERT_EQ(RunCli({"merge", "-o", "a.txt", "a.txt", "b.txt", "a.txt"}, dir.Path()).status, 0);
    // a.txt's old content is read before a.txt is overwritten, and it comes both first and last: 9
    // + 7 + 9 bytes.
    EXPECT_EQ(ReadFile(dir / "a.txt"), "qqS123ExxmmSabcEqqS123Exx");
}

TEST(CliReplace, ReplacesOnCharactersAndSaysHowMany)
{
    TempDir dir;
    // "A" after the lead byte 88 is a second byte, not an occurrence.
    WriteFile(dir / "t.txt", Hex("88 41 41") + kGbkHello + "A");
    // NEW is given in UTF-8 and written in the file's code page as D4 D9; only the second 41 and
    // the final A count, hence 2.
    CliResult result = RunCli({"--codepage", "936", "replace", "A", "\xE5\x86\x8D", "t.txt"}, dir.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "brasvel-cli: t.txt: 2 occurrences replaced\n");
    EXPECT_EQ(ToHex(ReadFile(dir / "t.txt")), ToHex(Hex("88 41 D4 D9") + kGbkHello + Hex("D4 D9")));

    // From a UTF-8 file to another file, quietly, in UTF-8; the input stays.
    WriteFile(dir / "u.txt", "\xE4\xBD\xA0\xE5\xA5\xBD x");
    // u.txt is UTF-8, so the output stays UTF-8; an empty NEW deletes the x, and -q silences the
    // count.
    result = RunCli({"--codepage", "936", "replace", "-q", "-o", "v.txt", "x", "", "u.txt"}, dir.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(dir / "v.txt"), "\xE4\xBD\xA0\xE5\xA5\xBD ");
    EXPECT_EQ(ReadFile(dir / "u.txt"), "\xE4\xBD\xA0\xE5\xA5\xBD x");
}

// U+20A9 is not in 936 ('?'), U+00C0 has a best fit (A8 A4), U+FFE9 would be ESC in ICU's table ('?').
const std::string kLossy = "ab\n\xE4\xBD\xA0 \xE2\x82\xA9 \xC3\x80 \xEF\xBF\xA9\n";

TEST(CliConvert, WritesTheCodePageAndReportsLosses)
{
    TempDir dir;
    WriteFile(dir / "u.txt", kLossy);
    const CliResult result = RunCli({"--codepage", "936", "convert", "u.txt"}, dir.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    // The file is written over in place: its characters become the bytes of 936, and the two
    // without a form become '?'.
    EXPECT_EQ(ToHex(ReadFile(dir / "u.txt")), ToHex("ab\n" + Hex("C4 E3") + " ? " + Hex("A8 A4") + " ?\n"));
    EXPECT_EQ(result.err,
              "brasvel-cli: u.txt: 2 characters have no form in code page 936 and were written as '?' "
              "(the first, U+20A9, at line 2, column 3)\n"
              "brasvel-cli: u.txt: 1 character was written as a best-fit character of code page 936 "
              "(the first, U+00C0, at line 2, column 5)\n");

    // Quiet: the same file, nothing said.
    WriteFile(dir / "u.txt", kLossy);
    // -q given before the command silences both loss messages.
    const CliResult quiet =
        RunCli({"--codepage", "936", "-q", "convert", "-o", "q.txt", "u.txt"}, dir.Path());
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

// Only convert converts: the others keep the UTF-8 file as it is, and --strict finds nothing to refuse.
TEST(CliConvert, OnlyConvertConverts)
{
    TempDir dir;
    WriteFile(dir / "u.txt", kLossy);
    // Under --strict, replace still succeeds: it works on the UTF-8 text as it is, so no character
    // needs a form in 936.
    CliResult result =
        RunCli({"--codepage", "936", "--strict", "replace", "\xE2\x82\xA9", "x", "u.txt"}, dir.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "brasvel-cli: u.txt: 1 occurrence replaced\n");
    EXPECT_EQ(ReadFile(dir / "u.txt"), "ab\n\xE4\xBD\xA0 x \xC3\x80 \xEF\xBF\xA9\n");
    // The pieces of split are bytes of the UTF-8 file, and joined together they give it back.
    result = RunCli({"--codepage", "936", "--strict", "split", "--parts", "2", "u.txt"}, dir.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const auto pieces = PieceContents(dir / "u.txt");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0] + pieces[1], ReadFile(dir / "u.txt"));
}

TEST(CliConvert, StrictLossWritesNothing)
{
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"convert", "u.txt"}, "u.txt: 2 characters have no form in code page 936 (the first, U+20A9"},
        {{"convert", "-o", "out.txt", "u.txt"}, "u.txt: nothing written"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir / "u.txt", kLossy);
        std::vector<std::string> arguments = {"--codepage", "936", "--strict"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // Every case must fail with status 1 and leave u.txt alone, with no out.txt beside it.
        const CliResult result = RunCli(arguments, dir.Path());
        EXPECT_EQ(result.status, 1) << c.arguments[0];
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"u.txt"}) << c.arguments[0];
        EXPECT_EQ(ReadFile(dir / "u.txt"), kLossy);
    }
}

} // namespace
