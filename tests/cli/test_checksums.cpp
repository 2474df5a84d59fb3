/*
 * Runs brasvel-cli split and join, and the system sha256sum, in temporary folders. It checks that
 * a split with --checksums writes a list that `sha256sum -c --strict` accepts and that join
 * rebuilds the original from that list. It also checks that join refuses damaged pieces or
 * malformed lines and leaves its output as it was. Each test writes its inputs with WriteFile,
 * runs the programs through RunCli in the folder, and compares exit statuses, stderr text and file
 * contents.
 */
#include "cliprocess.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cctype>

namespace
{
using namespace brasvel::test;
namespace fs = std::filesystem;

// Builds numbered text lines until the size first reaches 300000 bytes or passes it, so the result
// is a little over 300000. The first test expects exactly three pieces from a 100K split of it.
std::string Data()
{
    std::string data;
    for (int i = 0; data.size() < 300000; ++i)
        data += "row " + std::to_string(i) + "\n";
    return data;
}

// The list is checked by sha256sum with --strict, so every line split writes must be in a form
// that tool accepts. Then the original is removed, so join must rebuild it from the pieces alone:
// first under the name taken from the list (data.bin.sha256 gives data.bin), then under the name
// given with -o.
TEST(CliChecksums, SplitWritesASetThatSha256sumChecksAndJoinRestores)
{
    TempDir dir;
    const std::string data = Data();
    WriteFile(dir / "data.bin", data);
    const CliResult split = RunCli({"split", "--size", "100K", "--checksums", "data.bin"}, dir.Path());
    ASSERT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.err, "");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"data.bin", "data.bin.sha256", "data.bin_1.bin",
                                                       "data.bin_2.bin", "data.bin_3.bin"}));
    // The third argument makes sha256sum the program run, in the same folder, so it resolves the
    // piece names just as join does.
    const CliResult check = RunCli({"-c", "--strict", "data.bin.sha256"}, dir.Path(), "sha256sum");
    EXPECT_EQ(check.status, 0) << check.out << check.err;

    fs::remove(dir / "data.bin");
    const CliResult join = RunCli({"join", "data.bin.sha256"}, dir.Path());
    ASSERT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(ReadFile(dir / "data.bin"), data);
    ASSERT_EQ(RunCli({"join", "data.bin.sha256", "-o", "copy"}, dir.Path()).status, 0);
    EXPECT_EQ(ReadFile(dir / "copy"), data);
}

// Each case damages a freshly split set in its own way and lists the error texts join must print.
// {dir} in an expected text stands for the test folder and goes through WithFolder before the
// search.
TEST(CliChecksums, JoinNamesEveryBadPieceAndWritesNothing)
{
    const struct {
        const char* name;
        std::function<void(const TempDir&)> damage;
        std::vector<std::string> named;
    } cases[] = {
        {"a flipped byte",
         [](const TempDir& dir) {
             std::string piece = ReadFile(dir / "data.bin_2.bin");
             // Flips the lowest bit of one byte, so the piece keeps its size and only the checksum
             // can show the damage.
             piece[500] ^= 1;
             WriteFile(dir / "data.bin_2.bin", piece);
         },
         {"data.bin_2.bin: the checksum does not match"}},
        {"a missing piece and a short one",
         [](const TempDir& dir) {
             fs::remove(dir / "data.bin_1.bin");
             // Cuts the third piece to 10 bytes; both its error and the missing first piece must
             // appear in one run's stderr, so one bad piece does not end the report.
             fs::resize_file(dir / "data.bin_3.bin", 10);
         },
         {"data.bin_1.bin: Cannot open file \"{dir}/data.bin_1.bin\". No such file or directory.",
          "data.bin_3.bin: the checksum does not match"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir / "data.bin", Data());
        ASSERT_EQ(RunCli({"split", "--size", "100K", "--checksums", "data.bin"}, dir.Path()).status, 0);
        c.damage(dir);
        // An existing output with known content: the failing join must leave it byte for byte as
        // it was.
        WriteFile(dir / "old", "old content");
        const CliResult join = RunCli({"join", "data.bin.sha256", "-o", "old"}, dir.Path());
        EXPECT_EQ(join.status, 1) << c.name;
        for (std::string named : c.named) {
            named = WithFolder(named, dir.Path());
            EXPECT_NE(join.err.find(named), std::string::npos) << c.name << ": " << join.err;
        }
        EXPECT_NE(join.err.find("nothing written"), std::string::npos) << join.err;
        EXPECT_EQ(ReadFile(dir / "old"), "old content") << c.name;
        // Without -o, join targets data.bin, which still holds the original because it was never
        // removed here; the failure must leave it unchanged too.
        const CliResult byDefault = RunCli({"join", "data.bin.sha256"}, dir.Path());
        EXPECT_EQ(byDefault.status, 1);
        EXPECT_EQ(ReadFile(dir / "data.bin"), Data()) << c.name;
    }
}

TEST(CliChecksums, AMalformedManifestNamesItsLine)
{
    TempDir dir;
    WriteFile(dir / "a", "abc");
    // A well-formed line: 64 hex digits, two spaces and the name a. The first case expects it to
    // be taken for a's content.
    const std::string good = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  a\n";
    const struct {
        const char* manifest;
        std::string content;
        int status;
        std::string says;
    } cases[] = {
        {"set.sha256", good + good, 0, ""},
        {"set.sha256", good + "ba7816bf  a\n", 1, "brasvel-cli: set.sha256:2: not a line of the form"},
        {"set.sha256", "\n# nothing but a comment\n", 1, "brasvel-cli: set.sha256: lists no pieces.\n"},
        {"set.sha256", "", 1, "brasvel-cli: set.sha256: lists no pieces.\n"},
        {"set.txt", good, 2, "name the output with -o"},
    };
    // One folder serves every case, and each case rewrites its list. The 'set' written by the
    // first, successful case must survive every later failing run.
    for (const auto& c : cases) {
        WriteFile(dir / c.manifest, c.content);
        const CliResult join = RunCli({"join", c.manifest}, dir.Path());
        EXPECT_EQ(join.status, c.status) << c.content;
        EXPECT_NE(join.err.find(c.says), std::string::npos) << join.err;
    }
    // Two copies of the good line give a twice, so a name listed more than once is read once per
    // line.
    EXPECT_EQ(ReadFile(dir / "set"), "abcabc");
}

// join takes exactly the lines that `sha256sum -c --strict` takes, and finds the same files by them.
TEST(CliChecksums, JoinReadsTheLinesThatSha256sumChecks)
{
    const std::string hex = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    // An uppercase copy of the digits, for the cases that must be taken with uppercase hex.
    std::string upper = hex;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const struct {
        const char* name;
        std::string line; // without its line break
        bool taken;
    } cases[] = {
        {"two spaces", hex + "  a", true},
        {"binary mark", hex + " *a", true},
        {"one space", hex + " a", true},
        {"a tab", hex + "\ta", true},
        {"uppercase digits", upper + "  a", true},
        {"leading blanks", " \t" + hex + "  a", true},
        {"escaped name", "\\" + hex + "  a\\\\b", true},
        {"tagged", "SHA256 (a) = " + hex, true},
        {"tagged, tight", "SHA256(a)=" + hex, true},
        {"tagged, tabs", "SHA256 (a)\t=\t" + upper, true},
        {"tagged, a parenthesis in the name", "SHA256 (a) b) = " + hex, true},
        {"tagged, escaped", "\\SHA256 (a\\\\b) = " + hex, true},
        {"blanks before a comment", "  # note", false},
        {"blanks only", " ", false},
        {"no blank after the digits", hex + "*a", false},
        {"63 digits", hex.substr(1) + "  a", false},
        {"no name", hex + "  ", false},
        {"an unknown escape", "\\" + hex + "  a\\tb", false},
        {"tagged, two spaces after the tag", "SHA256  (a) = " + hex, false},
        {"tagged, another algorithm", "MD5 (a) = " + hex, false},
        {"tagged, lowercase tag", "sha256 (a) = " + hex, false},
        {"tagged, a blank after the digits", "SHA256 (a) = " + hex + " ", false},
        {"a form feed first", "\f" + hex + "  a", false},
    };
    // Each line under test is written third, after a comment line and a blank line, so a refused
    // line must be reported as set.sha256:3.
    for (const auto& c : cases) {
        // A backslash separates folders on Windows.
        if (RunsAnotherBuild() && c.taken && c.line.find("\\\\") != std::string::npos)
            continue;
        // The same expectation holds whether the line ends in LF or in CR LF.
        for (const char* end : {"\n", "\r\n"}) {
            TempDir dir;
            WriteFile(dir / "a", "abc");
            // Files named "a) b" and "a\b" give the parenthesis case and the escaped cases a file
            // to find. A name read only up to the first ')', or escapes left undone, would miss
            // them.
            WriteFile(dir / "a) b", "abc");
            WriteFile(dir / "a\\b", "abc");
            WriteFile(dir / "set.sha256", "# first\n\n" + c.line + end);
            const CliResult check = RunCli({"-c", "--strict", "set.sha256"}, dir.Path(), "sha256sum");
            // Only success or failure is compared, so each case also fixes what sha256sum itself
            // accepts, and join is held to that same set of lines.
            EXPECT_EQ(check.status == 0, c.taken) << c.name << ": sha256sum " << check.err;
            const CliResult join = RunCli({"join", "set.sha256"}, dir.Path());
            if (c.taken) {
                EXPECT_EQ(join.status, 0) << c.name << ": " << join.err;
                EXPECT_EQ(ReadFile(dir / "set"), "abc") << c.name;
            } else {
                EXPECT_EQ(join.status, 1) << c.name;
                EXPECT_NE(join.err.find("set.sha256:3: "), std::string::npos) << c.name << ": " << join.err;
                // A refused line leaves no output at all, even though the file a it might name
                // exists.
                EXPECT_FALSE(fs::exists(dir / "set")) << c.name;
            }
        }
    }
}

} // namespace
