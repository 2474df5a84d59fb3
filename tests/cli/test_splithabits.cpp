// split as scripts use it: standard input, a file of one piece, pieces in another folder, numbers that
// sort as names.

#include "cliprocess.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace
{
using namespace brasvel::test;
namespace fs = std::filesystem;

// brasvel-cli with `input` on its standard input through a pipe, as in `cat in | brasvel-cli ...`.
CliResult RunCliOnPipe(const std::vector<std::string>& arguments, const fs::path& folder,
                       const std::string& input)
{
    TempDir source;
    WriteFile(source / "in", input);
    std::vector<std::string> command = {"-c", "cat \"$0\" | \"$@\"", (source / "in").string()};
    if (RunsAnotherBuild()) {
        std::istringstream words(std::getenv("BRASVEL_CLI_COMMAND"));
        for (std::string word; words >> word;)
            command.push_back(word);
    } else {
        command.push_back(BRASVEL_CLI_PATH);
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunCli(command, folder, "bash");
}

// The names in a folder, sorted.
std::vector<std::string> EntriesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// GBK characters of two bytes after one of one, so that a cut by size falls inside characters.
std::string GbkText()
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += (i % 7 ? "" : "\n") + std::string("a") + Hex("C4 E3 BA C3 CA C0 BD E7");
    return text;
}

// Over two MiB of it.
std::string LongGbkText()
{
    const std::string text = GbkText();
    std::string lines;
    while (lines.size() < (std::size_t{5} << 19))
        lines += text;
    return lines;
}

// The same in UTF-8: three bytes a character.
std::string Utf8Text()
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += (i % 7 ? "" : "\n") + std::string("a\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96");
    return text;
}

// Standard input gives the pieces (and the list of checksums) that the same bytes in a file of NAME give,
// and leaves nothing else.
TEST(CliSplitHabits, StandardInputCutsAsAFileOfItsName)
{
    const struct {
        const char* name;
        std::string content;
        std::vector<std::string> arguments;
    } cases[] = {
        // More than a block of the reading: bytes streamed into the pieces, text copied first.
        {"b.bin", RandomBytes((std::size_t{3} << 20) + 777, 5), {"--size", "1M", "--checksums"}},
        {"big.txt", LongGbkText(), {"--size", "1M", "--checksums"}},
        {"g.txt", GbkText(), {"--size", "100"}},
        {"u.txt", Utf8Text(), {"--size", "100", "--checksums"}},
        {"g.dat", GbkText(), {"--size", "100", "--text"}},
        {"g.log", GbkText(), {"--size", "50", "--lines"}},
        {"u.xml", Utf8Text(), {"--marker", "\n"}},
        {"small.bin", "abc", {"--size", "1M", "--checksums"}},
    };
    for (const auto& c : cases) {
        TempDir fromFile, fromPipe;
        WriteFile(fromFile / c.name, c.content);
        std::vector<std::string> arguments = {"--codepage", "936", "split"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::vector<std::string> fileArguments = arguments;
        fileArguments.push_back(c.name);
        const CliResult file = RunCli(fileArguments, fromFile.Path());
        ASSERT_EQ(file.status, 0) << c.name << ": " << file.err;
        arguments.insert(arguments.end(), {"--name", c.name, "-"});
        const CliResult pipe = RunCliOnPipe(arguments, fromPipe.Path(), c.content);
        ASSERT_EQ(pipe.status, 0) << c.name << ": " << pipe.err;
        EXPECT_EQ(pipe.err, "") << c.name;

        const std::vector<std::string> pieces = PieceContents(fromPipe / c.name);
        EXPECT_TRUE(pieces == PieceContents(fromFile / c.name))
            << c.name << ": " << pieces.size() << " pieces";
        std::string joined;
        for (const std::string& piece : pieces)
            joined += piece;
        EXPECT_TRUE(joined == c.content) << c.name;
        std::vector<std::string> entries = fromFile.Entries();
        entries.erase(std::find(entries.begin(), entries.end(), c.name));
        EXPECT_EQ(fromPipe.Entries(), entries) << c.name;
        if (std::find(entries.begin(), entries.end(), std::string(c.name) + ".sha256") != entries.end()) {
            EXPECT_EQ(ReadFile(fromPipe / (std::string(c.name) + ".sha256")),
                      ReadFile(fromFile / (std::string(c.name) + ".sha256")))
                << c.name;
        }
    }
}

// Text from a pipe is cut on its characters, whichever the encoding; bytes are cut where the size says.
TEST(CliSplitHabits, StandardInputKeepsCharactersWhole)
{
    const std::string gbk = "a" + Hex("C4 E3 BA C3");
    const struct {
        const char* name;
        const char* size;
        std::string content;
        std::vector<std::string> pieces;
    } cases[] = {
        {"g.bin", "2", gbk, {"a" + Hex("C4"), Hex("E3 BA"), Hex("C3")}},
        {"g.txt", "2", gbk, {"a", Hex("C4 E3"), Hex("BA C3")}},
        {"u.txt", "3", "a\xE4\xBD\xA0\xE5\xA5\xBD", {"a", "\xE4\xBD\xA0", "\xE5\xA5\xBD"}},
        {"w.txt", "6", Hex("FF FE 41 00 3D D8 00 DE 42 00"), {Hex("FF FE 41 00"), Hex("3D D8 00 DE 42 00")}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const CliResult result = RunCliOnPipe(
            {"--codepage", "936", "split", "--size", c.size, "--name", c.name, "-"}, dir.Path(), c.content);
        ASSERT_EQ(result.status, 0) << c.name << ": " << result.err;
        const std::vector<std::string> pieces = PieceContents(dir / c.name);
        std::string shown;
        for (const std::string& piece : pieces)
            shown += "[" + ToHex(piece) + "]";
        EXPECT_TRUE(pieces == c.pieces) << c.name << ": " << shown;
    }
}

// A cancel while the pipe is still open leaves nothing of the run: no piece, no copy of the input.
TEST(CliSplitHabits, CancelWhileReadingStandardInputLeavesNothing)
{
    if (RunsAnotherBuild())
        GTEST_SKIP() << "SIGTERM reaches no Windows program";
    for (const char* name : {"x.bin", "x.txt"}) {
        TempDir dir;
        // The pieces of the first bytes are written; the input stays open until the signal came.
        const CliResult result =
            RunCli({"-c", "\"$@\" < <(head -c 3000000 /dev/zero; sleep 20) & sleep 1; kill -TERM $!; wait $!",
                    "bash", BRASVEL_CLI_PATH, "split", "--size", "1M", "--checksums", "--name", name, "-"},
                   dir.Path(), "bash");
        EXPECT_EQ(result.status, 130) << name << ": " << result.err;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{}) << name;
    }
}

// A wrong command line (2) or an impossible one (1) writes nothing, and tells why.
TEST(CliSplitHabits, RefusedCommandLinesWriteNothing)
{
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string says;
    } cases[] = {
        {{"split", "--size", "4", "-"}, 2, "split: reading standard input (-) needs --name NAME"},
        {{"split", "--size", "4", "--name", "x.bin", "a.txt"}, 2, "split: --name is for standard input"},
        {{"split", "--parts", "2", "--name", "x.bin", "-"}, 2, "split: --parts needs the size in advance"},
        {{"split", "--size", "4", "--name", "", "-"}, 2, "--name"},
        {{"split", "--size", "4", "--name", "sub/", "-"}, 2, "split: --name: 'sub/' names no file"},
        {{"split", "--size", "4", "--name", "sub/x.bin", "--output-dir", "sub", "-"},
         2,
         "exclude each other"},
        {{"split", "--size", "4", "--digits", "0", "a.txt"}, 2, "--digits"},
        {{"split", "--size", "4", "--digits", "19", "a.txt"}, 2, "--digits"},
        {{"split", "--size", "4", "--output-dir", "missing", "a.txt"}, 1, "missing: no such folder"},
        {{"split", "--size", "4", "--output-dir", "a.txt", "a.txt"}, 1, "a.txt: not a folder"},
        {{"split", "--size", "4", "--name", "missing/x.bin", "-"}, 1, "missing"},
        {{"split", "--marker", "zz", "--name", "x.txt", "-"}, 1, "standard input: the marker does not occur"},
        {{"split", "--parts", "7", "a.txt"}, 1, "a.txt: too small for 7 parts"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir / "a.txt", "abcdef");
        fs::create_directory(dir / "sub");
        const CliResult result = RunCliOnPipe(c.arguments, dir.Path(), "abcdef");
        EXPECT_EQ(result.status, c.status) << c.says << ": " << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(result.err.rfind("brasvel-cli: ", 0), 0u) << result.err;
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.txt", "sub"})) << c.says;
        EXPECT_TRUE(fs::is_empty(dir / "sub")) << c.says;
    }
}

// A file not larger than a piece, or asked for in one part, is one piece: the set a script expects.
TEST(CliSplitHabits, SmallInputsAreOnePiece)
{
    const struct {
        const char* name;
        std::string content;
        std::vector<std::string> arguments;
    } cases[] = {
        {"a.bin", "abcdef", {"--size", "6"}},
        {"a.bin", "abcdef", {"--size", "1M", "--checksums"}},
        {"a.txt", "ab" + Hex("C4 E3"), {"--size", "4"}},
        {"a.bin", "abcdef", {"--parts", "1", "--checksums"}},
        {"a.txt", "ab\ncd\n", {"--parts", "1", "--lines"}},
        {"a.txt", "ab\ncd\n", {"--size", "6", "--lines"}},
        {"e.bin", "", {"--size", "1"}},
        {"e.txt", "", {"--parts", "1"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir / c.name, c.content);
        std::vector<std::string> arguments = {"--codepage", "936", "split", "--verbose"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.push_back(c.name);
        const CliResult result = RunCli(arguments, dir.Path());
        const std::string what = std::string(c.name) + " " + c.arguments[0] + " " + c.arguments[1];
        ASSERT_EQ(result.status, 0) << what << ": " << result.err;
        EXPECT_EQ(result.err, "") << what;
        EXPECT_EQ(PieceContents(dir / c.name), std::vector<std::string>{c.content}) << what;
        const std::string pieceName = std::string(c.name) + "_1" + fs::path(c.name).extension().string();
        const bool checksums =
            std::find(c.arguments.begin(), c.arguments.end(), "--checksums") != c.arguments.end();
        EXPECT_EQ(result.out, pieceName + "\n" + (checksums ? std::string(c.name) + ".sha256\n" : ""))
            << what;
        if (checksums) {
            const std::string list = ReadFile(dir / (std::string(c.name) + ".sha256"));
            EXPECT_TRUE(list.ends_with("  " + pieceName + "\n")) << list;
        }
    }
}

// A folder that takes no new files, as read-only media: made one by a read-only tmpfs (root) or by its
// permissions (others). Empty when neither can be had.
struct ReadOnlyFolder {
    fs::path at;
    fs::path path;
    bool mounted = false;

    ReadOnlyFolder(const fs::path& folder, const std::string& name, const std::string& content) : at(folder)
    {
        fs::create_directory(at);
        if (::geteuid() == 0) {
            if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") != 0)
                return;
            mounted = true;
            WriteFile(at / name, content);
            if (::mount("tmpfs", at.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return;
        } else {
            WriteFile(at / name, content);
            fs::permissions(at, fs::perms::owner_read | fs::perms::owner_exec);
        }
        path = at;
    }
    ~ReadOnlyFolder()
    {
        if (mounted)
            ::umount2(at.c_str(), MNT_DETACH);
        else if (!path.empty())
            fs::permissions(path, fs::perms::owner_all);
    }
};

// --output-dir: pieces, list and temporary files in DIR, none beside the file, which may lie where nothing
// can be written.
TEST(CliSplitHabits, OutputDirTakesTheWholeSet)
{
    const std::string content = RandomBytes(10000, 9);
    TempDir dir;
    fs::create_directory(dir / "out");
    ReadOnlyFolder media(dir / "media", "a.bin", content);
    if (media.path.empty())
        GTEST_SKIP() << "no read-only folder can be made here";
    const CliResult result =
        RunCli({"split", "--size", "4000", "--checksums", "--output-dir", "out", "media/a.bin"}, dir.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(EntriesOf(dir / "out"),
              (std::vector<std::string>{"a.bin.sha256", "a.bin_1.bin", "a.bin_2.bin", "a.bin_3.bin"}));
    EXPECT_EQ(PieceContents(dir / "out" / "a.bin"),
              (std::vector<std::string>{content.substr(0, 4000), content.substr(4000, 4000),
                                        content.substr(8000)}));
    EXPECT_EQ(EntriesOf(dir / "media"), std::vector<std::string>{"a.bin"});
    // From standard input the same, named after NAME.
    const CliResult piped = RunCliOnPipe(
        {"split", "--size", "4000", "--output-dir", "out", "--name", "p.bin", "-"}, dir.Path(), content);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(PieceContents(dir / "out" / "p.bin"), PieceContents(dir / "out" / "a.bin"));
    // Beside the file, where nothing can be written, the same split fails.
    EXPECT_EQ(RunCli({"split", "--size", "4000", "media/a.bin"}, dir.Path()).status, 1);
}

// --digits: numbers zero-padded, so that a glob gives the pieces in order; a number needs more, it takes
// more.
TEST(CliSplitHabits, DigitsMakeNamesSortAsNumbers)
{
    const std::string content = RandomBytes(1200, 11);
    const struct {
        const char* digits;
        std::vector<std::string> names;
    } cases[] = {
        {"2", {"a.bin_01.bin", "a.bin_02.bin", "a.bin_09.bin", "a.bin_10.bin", "a.bin_12.bin"}},
        {"4", {"a.bin_0001.bin", "a.bin_0010.bin", "a.bin_0012.bin"}},
        {"1", {"a.bin_1.bin", "a.bin_10.bin", "a.bin_12.bin", "a.bin_2.bin"}},
    };
    for (const auto& c : cases) {
        for (const bool piped : {false, true}) {
            TempDir dir;
            std::vector<std::string> arguments = {"split",       "--size",   "100",
                                                  "--checksums", "--digits", c.digits};
            CliResult result;
            if (piped) {
                arguments.insert(arguments.end(), {"--name", "a.bin", "-"});
                result = RunCliOnPipe(arguments, dir.Path(), content);
            } else {
                WriteFile(dir / "a.bin", content);
                arguments.push_back("a.bin");
                result = RunCli(arguments, dir.Path());
            }
            ASSERT_EQ(result.status, 0) << c.digits << ": " << result.err;
            std::vector<std::string> pieces;
            std::string joined;
            // In the order of their names, as a glob gives them.
            for (const std::string& name : dir.Entries()) {
                if (name.starts_with("a.bin_")) {
                    pieces.push_back(name);
                    joined += ReadFile(dir / name);
                }
            }
            ASSERT_EQ(pieces.size(), 12u) << c.digits;
            for (const std::string& name : c.names)
                EXPECT_NE(std::find(pieces.begin(), pieces.end(), name), pieces.end()) << name;
            EXPECT_EQ(joined == content, c.digits != std::string("1")) << c.digits;
            const std::string list = ReadFile(dir / "a.bin.sha256");
            EXPECT_NE(list.find("  " + c.names.back() + "\n"), std::string::npos) << list;
        }
    }
}

} // namespace
