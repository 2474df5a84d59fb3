/*
 * Tests for the platform file layer: system error texts, opening and reading with InputFile,
 * OutputFile, and CopyBytes. OutputFile leaves the target untouched until Commit. The error cases
 * compare exact messages, which name the absolute path and a reason. They also check that a failed
 * or dropped write leaves the target's content, mode and folder listing as they were. Devices, and
 * on POSIX the names of already open descriptors, are written in place rather than replaced.
 */
#include "platform/file.h"
#include "platform/fileerror.h"

#include "platform/pathtext.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>

namespace
{
using namespace brasvel::platform;
using brasvel::test::ReadFile;
using brasvel::test::Reason;
using brasvel::test::ReasonText;
using brasvel::test::TempDir;
using brasvel::test::WriteFile;
namespace fs = std::filesystem;

// Runs the action and returns what() of an Error it throws. Any other exception passes on, and no
// exception yields "(no error)", so the failure message shows what happened.
template <typename Error, typename Action> std::string MessageOf(Action action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(SystemReason, DropsTrailingPeriodsAndBlanks)
{
#ifdef _WIN32
    // The system's texts end in ".\r\n"; their words differ between Windows and Wine.
    for (const int error :
         {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_DISK_FULL}) {
        const std::string reason = SystemReason(error);
        ASSERT_FALSE(reason.empty()) << error;
        EXPECT_GT(static_cast<unsigned char>(reason.back()), ' ') << error << ": " << reason;
        EXPECT_NE(reason.back(), '.') << error << ": " << reason;
    }
#else
    EXPECT_EQ(SystemReason(ENOENT), "No such file or directory");
    EXPECT_EQ(SystemReason(EACCES), "Permission denied");
#endif
}

TEST(InputFile, OpenErrorsNameTheAbsolutePath)
{
    TempDir dir;
    // Changes the working directory so that relative names are opened. Checks run only after it is
    // restored, so a failing expectation cannot leave the process in the temporary folder.
    const fs::path previous = fs::current_path();
    fs::current_path(dir.Path());
    fs::create_directory("folder");
    const std::string missing = MessageOf<FileOpenError>([] { InputFile f("missing.txt"); });
    const std::string folder = MessageOf<FileOpenError>([] { InputFile f("folder"); });
    fs::current_path(previous);

    // The message shows the name made absolute against the working directory, not the relative
    // name that was given.
    EXPECT_EQ(missing,
              "Cannot open file \"" + TextOfPath(dir / "missing.txt") + "\". " + ReasonText(Reason::NoFile));
    EXPECT_EQ(folder,
              "Cannot open file \"" + TextOfPath(dir / "folder") + "\". " + ReasonText(Reason::Folder));
}

TEST(InputFile, ANamedPipeWithoutWriterDoesNotHang)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no named pipes in its file system";
#else
    TempDir dir;
    // A plain open of a FIFO for reading blocks until a writer appears. Here the open returns, the
    // size is 0 and a read gets nothing.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    InputFile in(dir / "pipe");
    EXPECT_EQ(in.Size(), 0);
    char buffer[4];
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 0u);
#endif
}

TEST(InputFile, ReadExactFailsWhenTheFileIsShort)
{
    TempDir dir;
    WriteFile(dir / "a", "abc");
    InputFile in(dir / "a");
    EXPECT_EQ(in.Size(), 3);
    char buffer[8];
    // ReadExact asks for 4 bytes of a 3-byte file and must throw instead of returning a short
    // count.
    EXPECT_EQ(MessageOf<StreamReadError>([&] { in.ReadExact(buffer, 4); }), "Stream read error");
}

TEST(OutputFile, ReplacesTheTargetOnlyOnCommit)
{
    TempDir dir;
    const fs::path target = dir / "out.txt";
    WriteFile(target, "old");
    {
        OutputFile out(target);
        out.Write("new content", 11);
        EXPECT_EQ(ReadFile(target), "old");
        // Dropped without Commit: the target stays and nothing is left behind.
    }
    EXPECT_EQ(ReadFile(target), "old");
    // No other entry appears, so nothing of the dropped write stays in the folder.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.txt"});

    OutputFile out(target);
    out.Write("new", 3);
    out.Commit();
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, KeepsTheModeOfAReplacedFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no mode bits (its own attributes are tested apart)";
#endif
    TempDir dir;
    const fs::path target = dir / "script.sh";
    WriteFile(target, "old");
    // Owner read-write-execute and group read. The committed replacement, with no data written,
    // must carry these bits and not default ones.
    fs::permissions(target, fs::perms::owner_all | fs::perms::group_read, fs::perm_options::replace);
    OutputFile out(target);
    out.Commit();
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_all | fs::perms::group_read);
}

TEST(OutputFile, CreateErrorsNameTheTarget)
{
    TempDir dir;
    const fs::path readOnly = dir / "ro.txt";
    WriteFile(readOnly, "keep");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
    fs::create_directory(dir / "folder");

    // Each target fails at creation for its own reason: a read-only file, a missing folder, an
    // existing folder, and a 300-byte name, past the common 255-byte limit for one name.
    const struct {
        fs::path target;
        Reason reason;
    } cases[] = {
        {readOnly, Reason::ReadOnly},
        {dir / "no such folder" / "x.txt", Reason::NoFolder},
        {dir / "folder", Reason::Folder},
        {dir / std::string(300, 'n'), Reason::NameTooLong},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageOf<FileCreateError>([&] { OutputFile out(c.target); }),
                  "Cannot create file \"" + TextOfPath(c.target) + "\". " + ReasonText(c.reason));
    }
    EXPECT_EQ(ReadFile(readOnly), "keep");
    // The read-only file is untouched, and no partial file sits beside it.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder", "ro.txt"}));
}

TEST(OutputFile, ShortWriteFailsAndKeepsTheTarget)
{
#ifdef _WIN32
    GTEST_SKIP() << "no file size limit on Windows to stand in for a full disk";
#else
    TempDir dir;
    const fs::path target = dir / "out.txt";
    WriteFile(target, "old");

    // A file size limit makes the disk "full" after 16 bytes.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Only the soft limit is lowered, and it is restored right after, so the rest of the run
    // writes normally.
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // 100 bytes against a 16-byte limit. The lambda covers both Write and Commit, so the error
    // counts wherever it surfaces.
    const std::string message = MessageOf<StreamWriteError>([&] {
        OutputFile out(target);
        const std::string data(100, 'x');
        out.Write(data.data(), data.size());
        out.Commit();
    });
    ::setrlimit(RLIMIT_FSIZE, &previous);

    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.txt"});
#endif
}

TEST(OutputFile, DevicesAreWrittenDirectly)
{
#ifdef _WIN32
    // No device that is always full; NUL takes everything.
    for (const char* device : {"NUL", "nul"}) {
        OutputFile out(device);
        out.Write("x", 1);
        out.Commit();
    }
#else
    EXPECT_EQ(MessageOf<StreamWriteError>([] {
                  OutputFile out("/dev/full");
                  out.Write("x", 1);
              }),
              "Stream write error");
    OutputFile out("/dev/null");
    out.Write("x", 1);
    out.Commit();
#endif
}

#ifndef _WIN32
// A name for a descriptor the caller opened (`-o /dev/stdout >> log`, `| cat`) is written as it stands: an
// appending descriptor appends, a pipe gets the bytes, and nothing is renamed over the file behind it.
TEST(OutputFile, NamedDescriptorsAreWrittenAsOpened)
{
    TempDir dir;
    const fs::path log = dir / "log.txt";
    WriteFile(log, "earlier\n");
    // An O_APPEND descriptor on the log, named through /dev/fd and /proc/self/fd, must be appended
    // to, not truncated. The pipe's write end, named through /dev/fd, must receive the bytes.
    const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(appending, 0);
    struct stat before {
    };
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    for (const std::string& name :
         {"/dev/fd/" + std::to_string(appending), "/proc/self/fd/" + std::to_string(appending),
          "/dev/fd/" + std::to_string(ends[1])}) {
        OutputFile out(name);
        out.Write("more\n", 5);
        out.Commit();
    }
    ::close(ends[1]);
    char piped[16] = {};
    // The single pipe write delivers exactly the five bytes of "more\n".
    EXPECT_EQ(::read(ends[0], piped, sizeof piped), 5);
    EXPECT_EQ(std::string(piped), "more\n");
    ::close(ends[0]);
    ::close(appending);
    // One line per name of the appending descriptor, after the earlier content.
    EXPECT_EQ(ReadFile(log), "earlier\nmore\nmore\n");
    struct stat after {
    };
    ::stat(log.c_str(), &after);
    // The inode is unchanged, so the file was written in place and not replaced by a new one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"log.txt"});
}
#endif

TEST(CopyBytes, CopiesExactlyOrFails)
{
    TempDir dir;
    // 5 MiB whose bytes vary with both position and 4096-byte block, so a misplaced or repeated
    // chunk changes the output.
    std::string data(5 << 20, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 4096);
    WriteFile(dir / "in", data);
    {
        InputFile in(dir / "in");
        // Starting at offset 3 and copying size - 10 bytes takes bytes 3 through size - 8. They
        // follow the "head" already written to out.
        in.Seek(3);
        OutputFile out(dir / "out");
        out.Write("head", 4);
        CopyBytes(in, out, static_cast<std::int64_t>(data.size()) - 10);
        out.Commit();
    }
    EXPECT_EQ(ReadFile(dir / "out"), "head" + data.substr(3, data.size() - 10));

    InputFile in(dir / "in");
    OutputFile out(dir / "out2");
    // Asking for one byte more than the file holds fails as a read error.
    EXPECT_EQ(
        MessageOf<StreamReadError>([&] { CopyBytes(in, out, static_cast<std::int64_t>(data.size()) + 1); }),
        "Stream read error");
}

} // namespace
