// join from the first piece and join --check; - as standard input for convert, replace and merge; /? as
// --help.

#include "cliprocess.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

namespace
{
using namespace brasvel::test;
namespace fs = std::filesystem;

// Three pieces of a file with bytes of every kind; the set's manifest is sha256sum's.
const std::vector<std::string> kContents = {std::string("first\0\xFF\xFE", 8), "second \xC4\xE3\r\n",
                                            std::string(70000, '\x80') + "third"};

// Concatenates the first `count` pieces of kContents in order, which is what a join of that many
// pieces should write; count must be at most 3, the size of kContents.
std::string Joined(std::size_t count)
{
    std::string joined;
    for (std::size_t i = 0; i < count; ++i)
        joined += kContents[i];
    return joined;
}

// Writes piece i + 1 of kContents under each name, and, when `listed` is not empty, the manifest
// a.bin.sha256 of those names (of piece i + 1 under listed name i, before `damage` changes a piece).
void WriteSet(const fs::path& dir, const std::vector<std::string>& names,
              const std::vector<std::string>& listed, const std::string& damage = {})
{
    // Piece i goes under names[i], so a name after a gap (a.bin_4.bin as the third name) still
    // holds the third piece; there can be at most three names, one per piece.
    for (std::size_t i = 0; i < names.size(); ++i)
        WriteFile(dir / names[i], kContents[i]);
    if (!listed.empty()) {
        std::vector<std::string> absent;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            // A listed name with no file yet gets its piece only long enough for sha256sum to hash
            // it, and is removed afterwards; this is how a manifest can list a piece the set
            // lacks, as in "a gap the manifest knows of".
            if (!fs::exists(dir / listed[i])) {
                WriteFile(dir / listed[i], kContents[i]);
                absent.push_back(listed[i]);
            }
        }
        // sha256sum runs in dir with the listed names as arguments, so each line holds a name
        // relative to dir, in the order listed; its standard output is written unchanged as the
        // manifest.
        const CliResult sums = RunCli(listed, dir, "sha256sum");
        ASSERT_EQ(sums.status, 0) << sums.err;
        WriteFile(dir / "a.bin.sha256", sums.out);
        for (const std::string& name : absent)
            fs::remove(dir / name);
    }
    // The damage comes after the manifest is written, so the manifest holds the sum of the intact
    // piece, and one appended byte makes the checksum differ.
    if (!damage.empty())
        WriteFile(dir / damage, ReadFile(dir / damage) + "x");
}

// The three pieces of a.bin numbered from 1 without padding; most cases write these names and also
// list them in the manifest.
const std::vector<std::string> kPieces = {"a.bin_1.bin", "a.bin_2.bin", "a.bin_3.bin"};

TEST(CliJoinFromFirstPiece, JoinsWhatFollowsAndChecksAManifestBeside)
{
    // Each case builds its set in a fresh folder, runs the arguments there, then checks the
    // status, the file at `output` and standard error; every case expects standard output to be
    // empty.
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> listed; // the manifest's names; none: no manifest
        std::string damage;
        std::vector<std::string> arguments;
        // 0 on success, 1 when a piece or the manifest fails a check, and 2 for a wrong use such
        // as naming a later piece or combining --check with -o.
        int status;
        std::string output;   // the file written
        std::string joined;   // its content; nothing written when the status is not 0
        std::string errorHas; // standard error holds this
    } cases[] = {
        {"no manifest", kPieces, {}, {}, {"join", "a.bin_1.bin"}, 0, "a.bin", Joined(3), "pieces found: 3"},
        {"a manifest beside",
         kPieces,
         kPieces,
         {},
         {"join", "a.bin_1.bin"},
         0,
         "a.bin",
         Joined(3),
         "found: 3"},
        {"-o names the output",
         kPieces,
         kPieces,
         {},
         {"join", "-o", "out", "a.bin_1.bin"},
         0,
         "out",
         Joined(3),
         "found: 3"},
        {"a gap ends the set, with a warning of what follows it",
         {"a.bin_1.bin", "a.bin_2.bin", "a.bin_4.bin"},
         {},
         {},
         {"join", "a.bin_1.bin"},
         0,
         "a.bin",
         Joined(2),
         "pieces found: 2, up to 'a.bin_2.bin'\nbrasvel-cli: warning: 'a.bin_3.bin' is missing, so "
         "'a.bin_4.bin'"},
        {"a gap the manifest knows of",
         {"a.bin_1.bin", "a.bin_2.bin"},
         kPieces,
         {},
         {"join", "a.bin_1.bin"},
         1,
         "a.bin",
         {},
         "lists 3 pieces, but 2 were found"},
        {"padded numbers keep their width",
         {"a.bin_001.bin", "a.bin_002.bin", "a.bin_003.bin"},
         {"a.bin_001.bin", "a.bin_002.bin", "a.bin_003.bin"},
         {},
         {"join", "a.bin_001.bin"},
         0,
         "a.bin",
         Joined(3),
         "found: 3"},
        {"a manifest of other names",
         kPieces,
         {"a.bin_01.bin", "a.bin_02.bin", "a.bin_03.bin"},
         {},
         {"join", "a.bin_1.bin"},
         1,
         "a.bin",
         {},
         "where 'a.bin_1.bin' was found"},
        {"a later piece", kPieces, {}, {}, {"join", "a.bin_2.bin"}, 2, "a.bin", {}, "give the first piece"},
        {"a damaged piece",
         kPieces,
         kPieces,
         "a.bin_2.bin",
         {"join", "a.bin_1.bin"},
         1,
         "a.bin",
         {},
         "a.bin_2.bin: the checksum does not match"},
        {"-q says nothing", kPieces, {}, {}, {"-q", "join", "a.bin_1.bin"}, 0, "a.bin", Joined(3), ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteSet(dir.Path(), c.pieces, c.listed, c.damage);
        // An older output stays as it was when the join fails.
        WriteFile(dir / c.output, "old");
        const CliResult result = RunCli(c.arguments, dir.Path());
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
        // With status 0 the file must be exactly the joined pieces, so "old" was replaced, not
        // appended to; with any other status it must still read "old".
        EXPECT_TRUE(ReadFile(dir / c.output) == (c.status == 0 ? c.joined : "old")) << c.name;
        // An empty errorHas requires standard error to be wholly empty, which is what -q must
        // give.
        if (c.errorHas.empty()) {
            EXPECT_EQ(result.err, "") << c.name;
        } else {
            EXPECT_NE(result.err.find(c.errorHas), std::string::npos) << c.name << ": " << result.err;
        }
        EXPECT_EQ(result.out, "") << c.name;
    }
}

// --check starts either from the manifest or from the first piece; comparing the folder's listing
// before and after shows that no file is written, not even a.bin.
TEST(CliJoinCheck, TellsWhetherEveryPieceIsIntactAndWritesNothing)
{
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        std::string damage;
        std::vector<std::string> arguments;
        // true writes a manifest that lists all three kPieces names, even when fewer pieces exist
        // on disk.
        bool manifest;
        int status;
        std::vector<std::string> errorHas;
    } cases[] = {
        {"intact, from the manifest", kPieces, {}, {"join", "--check", "a.bin.sha256"}, true, 0, {}},
        {"intact, from the first piece",
         kPieces,
         {},
         {"join", "--check", "a.bin_1.bin"},
         true,
         0,
         {"found: 3"}},
        {"damaged",
         kPieces,
         "a.bin_3.bin",
         {"join", "--check", "a.bin.sha256"},
         true,
         1,
         {"a.bin_3.bin: the checksum does not match", "1 of 3 pieces are missing or damaged"}},
        {"missing",
         {"a.bin_1.bin"},
         "a.bin_1.bin",
         {"join", "--check", "a.bin.sha256"},
         true,
         1,
         {"a.bin_1.bin: the checksum", "a.bin_2.bin: ", "3 of 3 pieces"}},
        {"no manifest to check against",
         kPieces,
         {},
         {"join", "--check", "a.bin_1.bin"},
         false,
         1,
         {"nothing to check them against"}},
        {"with -o", kPieces, {}, {"join", "--check", "-o", "out", "a.bin.sha256"}, true, 2, {"--check"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // In "missing", only a.bin_1.bin is written and then damaged, while the manifest still
        // lists all three names, so every piece fails: "3 of 3".
        WriteSet(dir.Path(), c.pieces, c.manifest ? kPieces : std::vector<std::string>{}, c.damage);
        const std::vector<std::string> before = dir.Entries();
        const CliResult result = RunCli(c.arguments, dir.Path());
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
        for (const std::string& text : c.errorHas)
            EXPECT_NE(result.err.find(text), std::string::npos) << c.name << ": " << result.err;
        // Only the quiet success case, checked from the manifest, expects nothing at all on
        // standard error.
        if (c.errorHas.empty()) {
            EXPECT_EQ(result.err, "") << c.name;
        }
        EXPECT_EQ(dir.Entries(), before) << c.name;
    }
}

// Each command run on in.txt named and on it as standard input gives the same status, output and file.
TEST(CliStandardInput, GivesWhatTheFileGives)
{
    // Short inputs, one for each encoding that the case names mention.
    const std::string gbk = Hex("C4 E3 BA C3 20 61 62 63 0D 0A 88 41 42");
    const std::string utf8 = "\xE4\xBD\xA0\xE5\xA5\xBD abc\r\n\xE4\xB8\xAD";
    const std::string utf16 = Hex("FF FE 60 4F 7D 59 20 00 61 00 62 00 63 00 0A 00");
    // More than a block of the reader, with what decides the encoding at the end.
    const std::string longUtf8 = std::string(3 << 20, 'a') + "\xE4\xBD\xA0" + "abc";
    // 3 << 20 is 3,145,728 bytes of 'a', more than one read block, so only the few bytes after
    // them can tell the encodings apart.
    const std::string longGbk = std::string(3 << 20, 'a') + Hex("C4 E3") + "abc";
    const struct {
        const char* name;
        std::string input;
        std::vector<std::string> arguments; // {in} is the input
        // The status expected from both ways of giving the input; 1 where the command fails on the
        // content.
        int status;
    } cases[] = {
        {"convert GBK", gbk, {"convert", "-o", "out.txt", "{in}"}, 0},
        {"convert UTF-8 to standard output", utf8, {"convert", "-o", "-", "{in}"}, 0},
        {"convert UTF-16", utf16, {"convert", "-o", "out.txt", "{in}"}, 0},
        {"convert long UTF-8", longUtf8, {"convert", "-o", "out.txt", "{in}"}, 0},
        {"convert long GBK", longGbk, {"convert", "-o", "-", "{in}"}, 0},
        {"convert, a loss under --strict", "\xE2\x82\xA9", {"--strict", "convert", "-o", "-", "{in}"}, 1},
        {"replace in GBK, not in a character's second byte",
         gbk,
         {"replace", "-o", "out.txt", "B", "x", "{in}"},
         0},
        {"replace in UTF-8", utf8, {"replace", "-o", "out.txt", "\xE5\xA5\xBD", "!", "{in}"}, 0},
        {"replace in UTF-16", utf16, {"replace", "-o", "-", "abc", "\xE4\xB8\xAD", "{in}"}, 0},
        {"replace near the end of a long text",
         longUtf8,
         {"replace", "-o", "-", "\xE4\xBD\xA0", "x", "{in}"},
         0},
        {"replace finds nothing", gbk, {"replace", "-o", "out.txt", "zz", "x", "{in}"}, 1},
        {"replace finds nothing for standard output", longGbk, {"replace", "-o", "-", "zz", "x", "{in}"}, 1},
        {"merge after a file", gbk, {"merge", "-o", "out.txt", "first.txt", "{in}"}, 0},
        {"merge --markers",
         utf8 + "<a>\xE4\xB8\xAD</a>",
         {"merge", "-o", "-", "--markers", "<a>", "</a>", "{in}", "first.txt"},
         0},
    };
    for (const auto& c : cases) {
        std::map<std::string, CliResult> results;
        std::map<std::string, std::string> written;
        // Each case runs twice, each time in its own fresh folder: once naming in.txt, and once
        // with "-" and in.txt fed as standard input; the results are kept under "in.txt" and "-".
        for (const std::string in : {"in.txt", "-"}) {
            TempDir dir;
            WriteFile(dir / "in.txt", c.input);
            // first.txt is used only by the merge cases; it is written for every case so that the
            // folder always holds the same two inputs.
            WriteFile(dir / "first.txt", "<a>1</a>\n");
            std::vector<std::string> arguments = {"--codepage", "936"};
            for (const std::string& argument : c.arguments)
                arguments.push_back(argument == "{in}" ? in : argument);
            // The fourth argument is the file given as standard input; only the "-" run gets
            // in.txt there.
            results[in] = RunCli(arguments, dir.Path(), {}, in == "-" ? dir / "in.txt" : fs::path());
            // "(none)" marks that out.txt was not written, which keeps it apart from an empty
            // out.txt.
            written[in] = fs::exists(dir / "out.txt") ? ReadFile(dir / "out.txt") : "(none)";
            // in.txt and first.txt, plus out.txt only when it was written: neither way may leave
            // any other file behind.
            EXPECT_EQ(dir.Entries().size(), 2u + (written[in] != "(none)")) << c.name << ", " << in;
        }
        const CliResult& named = results["in.txt"];
        const CliResult& piped = results["-"];
        EXPECT_EQ(named.status, c.status) << c.name << ": " << named.err;
        EXPECT_EQ(piped.status, named.status) << c.name << ": " << piped.err;
        // On failure only the first 40 bytes of the piped output are shown, in hex, since the
        // output can run to megabytes.
        EXPECT_TRUE(piped.out == named.out) << c.name << ": " << ToHex(piped.out.substr(0, 40));
        EXPECT_TRUE(written["-"] == written["in.txt"]) << c.name;
        // A failing run must leave neither out.txt nor any bytes on standard output, even when -o
        // names standard output.
        if (c.status != 0) {
            EXPECT_TRUE(written["-"] == "(none)" && piped.out.empty()) << c.name;
        }
    }
}

// Here standard input is a real pipe from cat rather than a redirected file, so the program cannot
// seek in it or learn its size beforehand.
TEST(CliStandardInput, ReadsAPipe)
{
    TempDir dir;
    const std::string text = std::string(3 << 20, 'a') + Hex("88 41 42") + "B";
    WriteFile(dir / "in.txt", text);
    // The shell runs the program as the test would: the Windows build through its command.
    std::vector<std::string> piped = {"-c", "cat in.txt | \"$0\" \"$@\""};
    // bash -c takes the script, then $0 and $@ from the words that follow it; $0 becomes the
    // program and $@ its arguments, so cat's output is piped into the program run with them.
    if (RunsAnotherBuild()) {
        // The other build runs through the command in BRASVEL_CLI_COMMAND, split at whitespace;
        // its first word becomes $0 and the other words come before the program's own arguments.
        std::istringstream words(std::getenv("BRASVEL_CLI_COMMAND"));
        for (std::string word; words >> word;)
            piped.push_back(word);
    } else {
        piped.push_back(BRASVEL_CLI_PATH);
    }
    for (const char* argument : {"--codepage", "936", "replace", "-o", "out.txt", "B", "x", "-"})
        piped.push_back(argument);
    const CliResult result = RunCli(piped, dir.Path(), "bash");
    EXPECT_EQ(result.status, 0) << result.err;
    // Both B bytes after the byte pair are replaced, which matches the count of 2 in the message
    // below.
    EXPECT_TRUE(ReadFile(dir / "out.txt") == std::string(3 << 20, 'a') + Hex("88 41 78 78"));
    // "-" is the name the message gives to standard input.
    EXPECT_EQ(result.err, "brasvel-cli: -: 2 occurrences replaced\n");
}

TEST(CliStandardInput, ReadOnceAndNeverTheDefaultOutput)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* errorHas;
    } cases[] = {
        {"replace without -o", {"replace", "a", "b", "-"}, "needs -o"},
        {"convert without -o", {"convert", "-"}, "needs -o"},
        {"merge of - twice", {"merge", "-o", "out.txt", "-", "in.txt", "-"}, "only once"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir / "in.txt", "a");
        const CliResult result = RunCli(c.arguments, dir.Path(), {}, dir / "in.txt");
        EXPECT_EQ(result.status, 2) << c.name;
        EXPECT_NE(result.err.find(c.errorHas), std::string::npos) << c.name << ": " << result.err;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"in.txt"}) << c.name;
    }
}

// For no command, for split and for join, /? must give status 0 and the same standard output as
// --help, which includes "Usage:".
TEST(CliUsage, SlashQuestionMarkShowsTheHelp)
{
    TempDir dir;
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{}, {"split"}, {"join"}}) {
        std::vector<std::string> asked = command;
        asked.push_back("/?");
        std::vector<std::string> help = command;
        help.push_back("--help");
        const CliResult windowsWay = RunCli(asked, dir.Path());
        const CliResult gnuWay = RunCli(help, dir.Path());
        EXPECT_EQ(windowsWay.status, 0) << windowsWay.err;
        EXPECT_EQ(windowsWay.out, gnuWay.out);
        EXPECT_NE(windowsWay.out.find("Usage:"), std::string::npos);
    }
    // After --, it is a string like any other.
    WriteFile(dir / "t.txt", "a/?b");
    // After --, "/?" is the search string, so t.txt's a/?b becomes axb; -q keeps the count off
    // standard error.
    const CliResult replaced = RunCli({"-q", "replace", "-o", "-", "--", "/?", "x", "t.txt"}, dir.Path());
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(replaced.out, "axb");
}

} // namespace
