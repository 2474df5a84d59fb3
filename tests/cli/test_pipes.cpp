// replace and convert write standard output as they read, block by block: a pipe gets no byte that the
// rest of the file would take back.

#include "cliprocess.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace brasvel::test;

TEST(CliPipes, GetOnlyWhatTheWholeFileGives)
{
    if (RunsAnotherBuild())
        GTEST_SKIP() << "Windows keeps standard output in a file until the end";
    TempDir dir;
    // More than a block of the reader, so that blocks are read before the end decides.
    const std::string utf8(3 << 20, 'a');
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> arguments;
        int status;
        std::string out;
    } cases[] = {
        {"UTF-8 until a byte near the end: the file's own bytes",
         utf8 + "\xE4\xBD\xA0" + Hex("C4 E3"),
         {"--codepage", "936", "convert", "-o", "-", "t.txt"},
         0,
         utf8 + "\xE4\xBD\xA0" + Hex("C4 E3")},
        {"UTF-8 to its end: converted",
         utf8 + "\xE4\xBD\xA0",
         {"--codepage", "936", "convert", "-o", "-", "t.txt"},
         0,
         utf8 + Hex("C4 E3")},
        {"a loss near the end under --strict: nothing",
         utf8 + "\xE2\x82\xA9",
         {"--codepage", "936", "--strict", "convert", "-o", "-", "t.txt"},
         1,
         ""},
        {"replace with the first occurrence near the end",
         utf8 + Hex("88 41 42") + "B",
         {"--codepage", "936", "-q", "replace", "-o", "-", "B", "x", "t.txt"},
         0,
         utf8 + Hex("88 41 78 78")},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "t.txt", c.file);
        // Standard output a pipe, which the tool writes directly.
        std::vector<std::string> piped = {"-c", "set -o pipefail; \"$0\" \"$@\" | cat", BRASVEL_CLI_PATH};
        piped.insert(piped.end(), c.arguments.begin(), c.arguments.end());
        const CliResult result = RunCli(piped, dir.Path(), "bash");
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
        EXPECT_TRUE(result.out == c.out)
            << c.name << ": " << result.out.size() << " bytes, "
            << ToHex(result.out.substr(result.out.size() - std::min<std::size_t>(result.out.size(), 8)));
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.txt"}) << c.name;
    }
}

} // namespace
