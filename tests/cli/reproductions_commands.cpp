/*
 * Regression checks for brasvel-cli commands, each a function that takes a fresh TempDir, builds
 * files there, runs the tool and checks its status, messages and the folder afterwards.
 * CommandReproductions gathers them into Reproduction rows and adds the POSIX-only rows outside
 * Windows builds. Untouched records a file so a check can prove the file was not rewritten.
 * RunInShell covers redirections and pipes, while Start and WaitOrKill drive a child the test
 * signals, with a time limit so a hung tool cannot stall the run.
 */
#include "cliprocess.h"
#include "reproductions.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <thread>

namespace brasvel::test
{

namespace
{

namespace fs = std::filesystem;

// Every usage error must end with this line; the checks test it with ends_with.
const std::string kHint = "Try 'brasvel-cli --help' for more information.\n";

// A file's content and time stamp, to tell that it was not written again.
struct Untouched {
    Untouched(const fs::path& path) : path(path), content(ReadFile(path))
    {
        // Moving the stamp a day back makes any later write change it, even on a file system with
        // a coarse clock.
        fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(24));
        time = fs::last_write_time(path);
    }
    void Check(const std::string& what) const
    {
        // Both the content and the stamp must match, so even a rewrite with the same bytes fails
        // the check.
        EXPECT_EQ(ReadFile(path), content) << what;
        EXPECT_EQ(fs::last_write_time(path), time) << what;
    }
    fs::path path;
    std::string content;
    fs::file_time_type time;
};

// brasvel-cli run through the shell, for redirections and pipes the tests' own runner does not make.
CliResult RunInShell(const std::string& script, const TempDir& dir)
{
    // The tool's path goes into the shell variable cli, which scripts use as $cli. Since the
    // program is bash, CommandOf runs bash as named.
    return RunCli({"-c", "cli=" + std::string(BRASVEL_CLI_PATH) + "; " + script}, dir.Path(), "bash");
}

#ifndef _WIN32
// brasvel-cli started in `folder`, standard output and input /dev/null, standard error to `err`.
int Start(const std::vector<std::string>& arguments, const fs::path& folder, const fs::path& err)
{
    // execv takes the tool's path as it is, with no PATH search, and BRASVEL_CLI_COMMAND plays no
    // part here. Each call truncates `err`, so a reused file holds only this run's output.
    const int pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(BRASVEL_CLI_PATH)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(argv.front(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// The exit status (128 + a signal that ended it), or -1 when the program had not ended after a long while
// (it is killed then, so that a test that fails does not hang).
int WaitOrKill(int pid)
{
    // The loop makes 3000 checks 10 ms apart, about 30 seconds, before the kill.
    for (int tries = 0; tries < 3000; ++tries) {
        int status = 0;
        // The child is reaped without blocking; a signal gives 128 + its number, as StatusOf does.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}
#endif

void NoOpReplaceWritesNothing(const TempDir& dir)
{
    WriteFile(dir / "u.txt", "abc\n");
    const Untouched file(dir / "u.txt");
    // Three runs: in place, to another file under -q, and to standard output. arguments[1] ("zz",
    // "replace", "-o") tells them apart in a failure message.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"replace", "zz", "yy", "u.txt"},
          std::vector<std::string>{"-q", "replace", "-o", "v.txt", "zz", "yy", "u.txt"},
          std::vector<std::string>{"replace", "-o", "-", "zz", "yy", "u.txt"}}) {
        const CliResult result = RunCli(arguments, dir.Path());
        EXPECT_EQ(result.status, 1) << arguments[1];
        // The same message appears under -q too, and the Entries check below shows that no v.txt
        // appears.
        EXPECT_EQ(result.err, "brasvel-cli: u.txt: 'zz' does not occur, nothing written.\n");
        EXPECT_EQ(result.out, "");
        file.Check(arguments[1]);
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"u.txt"});
}

void EmptyOutputNameIsAUsageError(const TempDir& dir)
{
    WriteFile(dir / "u.txt", "abc\n");
    const Untouched file(dir / "u.txt");
    // Each command is given an empty output name; merge is tried in both spellings.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"replace", "-o", "", "a", "b", "u.txt"},
          std::vector<std::string>{"convert", "-o", "", "u.txt"},
          std::vector<std::string>{"merge", "-o", "", "u.txt"},
          std::vector<std::string>{"merge", "--output=", "u.txt"},
          std::vector<std::string>{"join", "-o", "", "u.txt"}}) {
        const CliResult result = RunCli(arguments, dir.Path());
        // Status 2 is a usage error; nothing may be created or rewritten for it.
        EXPECT_EQ(result.status, 2) << arguments[0] << ": " << result.err;
        // CLI11 takes "--output=" as no value at all: a usage error too, in its own words.
        if (arguments[1] == "-o") {
            EXPECT_NE(result.err.find(arguments[0] + ": --output: an empty name names no file"),
                      std::string::npos)
                << result.err;
        }
        EXPECT_TRUE(result.err.ends_with(kHint)) << result.err;
        file.Check(arguments[0]);
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"u.txt"});
}

void DashWritesStandardOutput(const TempDir& dir)
{
    WriteFile(dir / "a.txt", "S1E-");
    WriteFile(dir / "b.txt", "xS2E");
    WriteFile(dir / "u.txt", "\xE4\xBD\xA0 x");
    const Untouched a(dir / "a.txt");
    const Untouched u(dir / "u.txt");
    const struct {
        std::vector<std::string> arguments;
        std::string out;
    } cases[] = {
        {{"merge", "-o", "-", "a.txt", "b.txt"}, "S1E-xS2E"},
        {{"merge", "-o", "-", "--markers", "S", "E", "a.txt", "b.txt"}, "S1ES2E"},
        {{"-q", "replace", "-o", "-", "x", "y", "u.txt"}, "\xE4\xBD\xA0 y"},
        {{"--codepage", "936", "convert", "-o", "-", "u.txt"}, "\xC4\xE3 x"},
    };
    // With markers S and E, merge keeps only the text from S to E of each file: "S1E-" gives "S1E"
    // and "xS2E" gives "S2E". replace and convert leave their input alone and make no file named
    // "-".
    for (const auto& c : cases) {
        const CliResult result = RunCli(c.arguments, dir.Path());
        EXPECT_EQ(result.status, 0) << result.err;
        // ToHex shows the bytes readably when they differ.
        EXPECT_EQ(ToHex(result.out), ToHex(c.out)) << c.arguments[0];
    }
    a.Check("merge");
    u.Check("replace");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.txt", "b.txt", "u.txt"}));
}

void MergeReadsPipesToTheirEnd(const TempDir& dir)
{
    WriteFile(dir / "x1", "one\n");
    WriteFile(dir / "x2", "two\n");
    // <(echo hi) gives merge a pipe under a /dev/fd name, and /proc/version reports a size of 0
    // yet has content. Only reading each input to its end gives the expected text.
    CliResult result = RunInShell("$cli merge -o m x1 <(echo hi) x2 /proc/version", dir);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir / "m"), "one\nhi\ntwo\n" + ReadFile("/proc/version"));

    // A named pipe whose writer comes later; by markers too.
    ASSERT_EQ(::mkfifo((dir / "f").c_str(), 0600), 0);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"merge", "-o", "m", "x1", "f", "x2"},
          std::vector<std::string>{"merge", "-o", "m", "--markers", "o", "\n", "x1", "f", "x2"}}) {
        // Opening the fifo waits until the background writer opens it 0.2 s later. exec makes
        // bash's status the tool's own.
        result = RunInShell(
            "(sleep 0.2; printf 'go\\n' > f) & exec $cli " +
                [&] {
                    // Each argument is single-quoted for bash, so the "\n" marker reaches the tool
                    // as a real newline.
                    std::string words;
                    for (const std::string& argument : arguments)
                        words += " '" + argument + "'";
                    return words;
                }(),
            dir);
        EXPECT_EQ(result.status, 0) << result.err;
        // With markers "o" and newline, each file gives the text from its first o to the line end:
        // "one\n", then "o\n" from "go\n", then "o\n" from "two\n".
        EXPECT_EQ(ReadFile(dir / "m"), arguments[3] == "--markers" ? "one\no\no\n" : "one\ngo\ntwo\n");
    }
    // The fifo stays and only m is added.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"f", "m", "x1", "x2"}));
}

void OnlyAnsiCodePagesAreTaken(const TempDir& dir)
{
    WriteFile(dir / "a.txt", "abcdef\xC4\xE3");
    // Each page outside the accepted list must give exit 2 and leave no pieces beside a.txt.
    for (const char* page : {"1200", "1201", "54936", "65001", "20127", "0"}) {
        const CliResult result = RunCli({"--codepage", page, "split", "--size", "2", "a.txt"}, dir.Path());
        EXPECT_EQ(result.status, 2) << page;
        EXPECT_NE(result.err.find(std::string("--codepage: ") + page +
                                  " is no ANSI code page; it takes 874, 932, 936, 949, 950 and 1250 to 1258"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.txt"}) << page;
    }
    for (const char* page : {"874", "932", "949", "950", "1250", "1258"}) {
        // The accepted pages merge to standard output, so the folder gains nothing.
        const CliResult result = RunCli({"--codepage", page, "merge", "-o", "-", "a.txt"}, dir.Path());
        EXPECT_EQ(result.status, 0) << page << ": " << result.err;
    }
}

void PartsBeyondRangeAreRefused(const TempDir& dir)
{
    WriteFile(dir / "a.txt", "abcdef");
    // 9223372036854775808 is one more than the largest signed 64-bit value; the second number does
    // not fit in 64 bits at all.
    for (const char* parts : {"9223372036854775808", "99999999999999999999999"}) {
        const CliResult result = RunCli({"split", "--parts", parts, "a.txt"}, dir.Path());
        EXPECT_EQ(result.status, 2) << parts;
        EXPECT_NE(result.err.find(std::string(parts) + " is too large a number"), std::string::npos)
            << result.err;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.txt"});
    }
}

// --size: no piece is larger, in the file's own encoding; a size below one character is a wrong command line.
void SizeIsNeverExceeded(const TempDir& dir)
{
    // Example "gbk 3": with size 3, "a" and the two-byte C4 E3 fill the first piece, BA C3 and "b"
    // the second, and "c" the last. With size 1 no two-byte character fits, so "gbk 1" is refused.
    // In UTF-16 the expected pieces keep FF FE 41 00 together and 3D D8 00 DE whole, so size 3 is
    // refused.
    const struct {
        const char* name;
        std::string text;
        const char* size;
        std::vector<std::string> pieces; // empty: refused
    } cases[] = {
        {"gbk", "a" + Hex("C4 E3 BA C3") + "bc", "2", {"a", Hex("C4 E3"), Hex("BA C3"), "bc"}},
        {"gbk 3", "a" + Hex("C4 E3 BA C3") + "bc", "3", {"a" + Hex("C4 E3"), Hex("BA C3") + "b", "c"}},
        {"gbk 1", "a" + Hex("C4 E3") + "bc", "1", {}},
        {"utf-8", "a\xE4\xBD\xA0\xE5\xA5\xBD", "5", {"a\xE4\xBD\xA0", "\xE5\xA5\xBD"}},
        {"utf-8 2", "a\xE4\xBD\xA0\xE5\xA5\xBD", "2", {}},
        {"utf-16",
         Hex("FF FE 41 00 3D D8 00 DE 42 00"),
         "5",
         {Hex("FF FE 41 00"), Hex("3D D8 00 DE"), Hex("42 00")}},
        {"utf-16 3", Hex("FF FE 41 00 3D D8 00 DE 42 00"), "3", {}},
    };
    for (const auto& c : cases) {
        // The folder is emptied first, so PieceContents sees only this case's pieces.
        for (const std::string& name : dir.Entries())
            fs::remove(dir / name);
        WriteFile(dir / "t.txt", c.text);
        const CliResult result =
            RunCli({"--codepage", "936", "split", "--size", c.size, "t.txt"}, dir.Path());
        if (c.pieces.empty()) {
            EXPECT_EQ(result.status, 2) << c.name;
            // The message says "byte" for a size of 1 and "bytes" otherwise.
            EXPECT_NE(result.err.find("split: --size: a piece of " + std::string(c.size) +
                                      (c.size == std::string("1") ? " byte" : " bytes") +
                                      " cannot hold a character of the text; give a larger size"),
                      std::string::npos)
                << c.name << ": " << result.err;
            EXPECT_TRUE(result.err.ends_with(kHint)) << result.err;
            EXPECT_EQ(dir.Entries(), std::vector<std::string>{"t.txt"}) << c.name;
            continue;
        }
        EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
        std::vector<std::string> hex;
        for (const std::string& piece : PieceContents(dir / "t.txt"))
            hex.push_back(ToHex(piece));
        std::vector<std::string> expected;
        for (const std::string& piece : c.pieces)
            expected.push_back(ToHex(piece));
        EXPECT_EQ(hex, expected) << c.name;
    }
}

#ifndef _WIN32
void HangUpCancelsAndLeavesNothing(const TempDir& dir)
{
    // 32 << 20 is 32 MiB, which makes 8192 pieces at 4K: enough work to be cut short while it
    // runs.
    WriteFile(dir / "big.bin", std::string(32 << 20, 'x'));
    const int pid = Start({"--progress", "split", "--size", "4K", "big.bin"}, dir.Path(), dir / "err");
    // The progress line shows once the pieces are being written.
    std::error_code ec;
    // file_size gives the largest uintmax_t while err is missing, and adding 1 wraps that to 0.
    // The loop therefore goes on while the file is missing or empty, up to 2000 × 5 ms, and stops
    // at its first byte.
    for (int tries = 0; tries < 2000 && fs::file_size(dir / "err", ec) + 1 <= 1; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(pid, SIGHUP);
    // 130 is expected rather than 128 + SIGHUP (129), so the tool must exit on its own instead of
    // dying by the signal.
    EXPECT_EQ(WaitOrKill(pid), 130) << ReadFile(dir / "err");
    // With err gone, any piece left behind makes the Entries check fail.
    fs::remove(dir / "err");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"big.bin"});
}

void CancelEndsAReadThatWaits(const TempDir& dir)
{
    WriteFile(dir / "x1", "one\n");
    ASSERT_EQ(::mkfifo((dir / "f").c_str(), 0600), 0);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A writer that never ends: the merge waits for more after the first bytes.
        const int writer = ::open((dir / "f").c_str(), O_RDWR);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::write(writer, "hi\n", 3), 3);
        const int pid = Start({"merge", "-o", "m", "x1", "f"}, dir.Path(), dir / "err");
        // FIONREAD on the writer reports the bytes still in the fifo; 0 means the tool has taken
        // "hi". The count starts at 1 so the loop runs at least once.
        int waiting = 1;
        for (int tries = 0; tries < 2000 && waiting > 0; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ::ioctl(writer, FIONREAD, &waiting);
        }
        // Taken "hi": it now waits in a read.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(pid, signal);
        // Each of the three signals must give 130, with nothing on standard error and no m left
        // behind.
        EXPECT_EQ(WaitOrKill(pid), 130) << signal;
        ::close(writer);
        EXPECT_EQ(ReadFile(dir / "err"), "");
        EXPECT_FALSE(fs::exists(dir / "m"));
    }
}

void FailedWritesToStandardOutputFail(const TempDir& dir)
{
    WriteFile(dir / "a.bin", "abcdef");
    for (const std::string& command :
         {std::string("--version"), std::string("--help"), std::string("split --verbose --size 2 a.bin")}) {
        // /dev/full fails every write with ENOSPC. The tool must notice this even for --version
        // and --help, whose output goes only to standard output.
        const CliResult result = RunInShell("exec $cli " + command + " > /dev/full", dir);
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_EQ(result.err, "brasvel-cli: write error: No space left on device\n") << command;
    }
    // A full disk names the file written and the reason.
    const CliResult full = RunCli({"merge", "-o", "/dev/full", "a.bin"}, dir.Path());
    // With -o, the message names the output file and the system's reason.
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "brasvel-cli: /dev/full: No space left on device\n");
}

void ReplacedFileKeepsItsAttributes(const TempDir& dir)
{
    const fs::path file = dir / "t.txt";
    WriteFile(file, "abc");
    const std::string value = "kept";
    // The check is skipped where the file system refuses user attributes.
    if (::setxattr(file.c_str(), "user.brasvel", value.data(), value.size(), 0) != 0)
        GTEST_SKIP() << "this file system takes no user attributes";
    struct stat before {
    };
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const CliResult result = RunCli({"replace", "b", "x", "t.txt"}, dir.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(ReadFile(file), "axc");
    struct stat st {
    };
    ::stat(file.c_str(), &st);
    EXPECT_NE(st.st_ino, before.st_ino); // a new file took the old one's place
    // The buffer is zeroed, so the 4 bytes of "kept" end at a null and std::string(got) reads just
    // them.
    char got[16] = {};
    EXPECT_EQ(::getxattr(file.c_str(), "user.brasvel", got, sizeof got), static_cast<ssize_t>(value.size()));
    EXPECT_EQ(std::string(got), value);
}
#endif

} // namespace

std::vector<Reproduction> CommandReproductions()
{
    // These rows run on every build; the POSIX rows are added after them.
    std::vector<Reproduction> rows = {
        {"replace finding nothing writes nothing and fails", false, NoOpReplaceWritesNothing},
        {"an empty -o is a usage error", false, EmptyOutputNameIsAUsageError},
        {"-o - writes to standard output", false, DashWritesStandardOutput},
        {"--codepage takes only ANSI code pages", false, OnlyAnsiCodePagesAreTaken},
        {"--parts beyond the range is refused", false, PartsBeyondRangeAreRefused},
        {"--size is never exceeded in any encoding", false, SizeIsNeverExceeded},
    };
#ifndef _WIN32
    const std::vector<Reproduction> posix = {
        {"merge reads pipes and /proc files to their end", true, MergeReadsPipesToTheirEnd},
        {"SIGHUP cancels a split and leaves nothing", true, HangUpCancelsAndLeavesNothing},
        {"a cancel ends a read that waits on a pipe", true, CancelEndsAReadThatWaits},
        {"failed writes to standard output fail", true, FailedWritesToStandardOutputFail},
        {"a replaced file keeps its extended attributes", true, ReplacedFileKeepsItsAttributes},
    };
    // POSIX rows come last; Windows builds never build them.
    rows.insert(rows.end(), posix.begin(), posix.end());
#endif
    return rows;
}

} // namespace brasvel::test
