/*
 * Checks that refused command lines and impossible inputs fail with the right status and message,
 * and that --help and --version describe the program. Status 2 marks a wrong command line, whose
 * message must end with the --help hint. Status 1 marks an input the command cannot handle. In
 * each case stderr starts with the program's prefix, stdout stays empty and the folder keeps only
 * its untouched a.txt.
 */
#include "cliprocess.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace brasvel::test;

const std::string kHint = "Try 'brasvel-cli --help' for more information.\n";

TEST(CliUsage, BadInputFailsWithAClearMessageAndWritesNothing)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string says; // "{dir}" stands for the test's folder
    } cases[] = {
        {"missing file",
         {"split", "--size", "10", "missing.txt"},
         1,
         "brasvel-cli: Cannot open file \"{dir}/missing.txt\". No such file or directory.\n"},
        {"size 0", {"split", "--size", "0", "a.txt"}, 2, "brasvel-cli: split: invalid size '0'"},
        {"unknown unit", {"split", "--size", "10X", "a.txt"}, 2, "brasvel-cli: split: invalid size '10X'"},
        {"no mode", {"split", "a.txt"}, 2, "brasvel-cli: split: give one of --size, --parts or --marker\n"},
        {"two modes", {"split", "--size", "2", "--parts", "2", "a.txt"}, 2, "exclude each other"},
        {"parts 0", {"split", "--parts", "0", "a.txt"}, 2, "--parts needs a positive number"},
        {"unknown command", {"cut", "a.txt"}, 2, "brasvel-cli: unknown command 'cut'\n"},
        {"unknown option", {"split", "--size", "2", "--fast", "a.txt"}, 2, "--fast"},
        {"merge without -o", {"merge", "a.txt"}, 2, "brasvel-cli: merge: --output is required\n"},
        {"no such code page",
         {"--codepage", "123", "convert", "a.txt"},
         2,
         "--codepage: 123 is no ANSI code page"},
        {"too small by size",
         {"split", "--size", "6", "a.txt"},
         1,
         "brasvel-cli: a.txt: not larger than the piece size, nothing to cut.\n"},
        {"too small in parts", {"split", "--parts", "7", "a.txt"}, 1, "a.txt: too small for 7 parts"},
        {"marker not found", {"split", "--marker", "zz", "a.txt"}, 1, "a.txt: the marker does not occur"},
        {"empty OLD", {"replace", "", "x", "a.txt"}, 2, "replace: OLD must not be empty"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // a.txt has six bytes, so --size 6 finds it not larger than a piece and --parts 7 finds it
        // too small.
        WriteFile(dir / "a.txt", "abcdef");
        const CliResult result = RunCli(c.arguments, dir.Path());
        EXPECT_EQ(result.status, c.status) << c.name;
        std::string says = c.says;
        // Replaces {dir} with the test folder, since the missing-file message shows a full path.
        says = WithFolder(says, dir.Path());
        EXPECT_NE(result.err.find(says), std::string::npos) << c.name << ": " << result.err;
        // rfind from position 0 matches only at the start, so stderr must begin with the prefix.
        EXPECT_EQ(result.err.rfind("brasvel-cli: ", 0), 0u) << c.name;
        // Only usage errors must end with the hint; failures with status 1 are not checked for it.
        if (c.status == 2) {
            EXPECT_TRUE(result.err.ends_with(kHint)) << c.name << ": " << result.err;
        }
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.txt"}) << c.name;
        EXPECT_EQ(ReadFile(dir / "a.txt"), "abcdef") << c.name;
    }
}

TEST(CliUsage, HelpDescribesEveryCommand)
{
    TempDir dir;
    const CliResult help = RunCli({"--help"}, dir.Path());
    EXPECT_EQ(help.status, 0);
    // Each usage line, each global option and the statements about encodings must appear in the
    // help text.
    for (const char* usage :
         {"split (--size SIZE | --parts N | --marker TEXT)", "merge -o OUTPUT [--markers START END] FILE...",
          "join (MANIFEST | FIRST_PIECE) [-o OUTPUT | --check]", "replace [-o OUTPUT] OLD NEW FILE", "convert [-o OUTPUT] FILE",
          "--codepage", "--strict", "--no-progress", "--quiet", "--version",
          "split, merge, join and replace never change the encoding of a file", "Only convert converts"})
        EXPECT_NE(help.out.find(usage), std::string::npos) << usage;
    const CliResult version = RunCli({"--version"}, dir.Path());
    EXPECT_EQ(version.status, 0);
    // The version line starts with the program name and a space.
    EXPECT_EQ(version.out.rfind("brasvel-cli ", 0), 0u);
}

} // namespace
