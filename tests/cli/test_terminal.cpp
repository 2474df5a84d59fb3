/*
 * Runs brasvel-cli on one large UTF-8 text to test its behaviour during long work: a signal
 * mid-run must leave only the input, and progress must reach stderr only when stderr is a
 * terminal. The text is built once for the whole suite in a shared folder, and SetUp skips each
 * test when the text could not be built. SigintLeavesOnlyTheInput expects the folder to hold
 * big.txt alone, so ProgressOnATerminalOnly removes everything it writes.
 */
#include "cliprocess.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/statvfs.h>

namespace
{
using namespace brasvel::test;
namespace fs = std::filesystem;

// A UTF-8 text big enough that splitting it into parts by lines (three passes of conversion) runs for a
// while: about 150 MB.
class CliLongWork : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The folder is created before any early return, so SetUp and TearDownTestSuite always
        // have one; a skipped build just leaves it without big.txt.
        s_dir = new TempDir;
        if (RunsAnotherBuild())
            return;
        struct statvfs space = {};
        // The 1 GiB floor leaves room for the text and for what the splits write from it.
        if (::statvfs(s_dir->Path().c_str(), &space) != 0 ||
            static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize < (std::uint64_t{1} << 30))
            return;
        std::string block;
        while (block.size() < (std::size_t{1} << 20))
            block += "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C, a line of text\n";
        std::string text;
        // 150 copies of a block of at least 1 MiB give about 150 MiB.
        for (int i = 0; i < 150; ++i)
            text += block;
        WriteFile(*s_dir / "big.txt", text);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        if (RunsAnotherBuild())
            GTEST_SKIP() << "signals and pseudo-terminals are POSIX's; the Windows build cancels on Ctrl-C";
        if (!fs::exists(*s_dir / "big.txt"))
            GTEST_SKIP() << "less than 1 GiB free for the big text";
    }
    static std::vector<std::string> Split()
    {
        return {"--codepage", "936", "split", "--parts", "5", "--lines", "big.txt"};
    }

    static TempDir* s_dir;
};

TempDir* CliLongWork::s_dir = nullptr;

TEST_F(CliLongWork, SigintLeavesOnlyTheInput)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        std::vector<std::string> arguments = Split();
        arguments.insert(arguments.begin(), "--progress");
        // --progress makes progress appear on the piped stderr, so WaitForError has a line to wait
        // for.
        RunningCli cli(arguments, s_dir->Path());
        // The first progress line says the work is under way.
        ASSERT_TRUE(cli.WaitForError("%")) << "ended before it told any progress";
        cli.Signal(signal);
        EXPECT_EQ(cli.Wait(), 130);
        // Nothing of the cancelled run may stay; the second signal's run relies on this as well.
        EXPECT_EQ(s_dir->Entries(), std::vector<std::string>{"big.txt"});
    }
}

TEST_F(CliLongWork, ProgressOnATerminalOnly)
{
    const CliResult terminal = RunCliOnTerminal(Split(), s_dir->Path());
    ASSERT_EQ(terminal.status, 0) << terminal.err;
    // One line that rewrites itself, cleared at the end.
    EXPECT_NE(terminal.err.find("%  "), std::string::npos) << terminal.err;
    EXPECT_NE(terminal.err.find(" left"), std::string::npos) << terminal.err;
    // "\r\033[K" returns to the line's start and erases it, so the terminal line ends blank.
    EXPECT_TRUE(terminal.err.ends_with("\r\033[K")) << terminal.err;
    EXPECT_EQ(terminal.err.find('\n'), std::string::npos);
    // Removing the five pieces lets the piped run start from big.txt alone, so it can be counted
    // at six entries.
    for (int number = 1; number <= 5; ++number)
        fs::remove(*s_dir / ("big.txt_" + std::to_string(number) + ".txt"));

    const CliResult pipe = RunCli(Split(), s_dir->Path());
    ASSERT_EQ(pipe.status, 0) << pipe.err;
    EXPECT_EQ(pipe.err, "");
    EXPECT_EQ(s_dir->Entries().size(), 6u);
    const CliResult quietTerminal = RunCliOnTerminal(
        {"--codepage", "936", "--no-progress", "convert", "-o", "c.txt", "big.txt"}, s_dir->Path());
    EXPECT_EQ(quietTerminal.status, 0);
    EXPECT_EQ(quietTerminal.err, "");
    for (const std::string& name : s_dir->Entries()) {
        if (name != "big.txt")
            fs::remove(*s_dir / name);
    }
}

} // namespace
