// Windows' own cases: its attributes, sharing modes, long paths and names in any script.
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/fileerror.h"
#include "platform/pathtext.h"
#include "split/cut.h"
#include "split/piecename.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <windows.h>

namespace
{
using namespace brasvel::platform;
using brasvel::test::ReadFile;
using brasvel::test::TempDir;
using brasvel::test::WriteFile;
namespace fs = std::filesystem;

template <typename Action> std::string CreateErrorOf(Action action)
{
    try {
        action();
    } catch (const FileCreateError& e) {
        return e.what();
    }
    return "(no error)";
}

std::string Save(const fs::path& target, std::string_view bytes)
{
    return CreateErrorOf([&] {
        OutputFile out(target);
        out.Write(bytes.data(), bytes.size());
        out.Commit();
    });
}

std::string Load(const fs::path& path)
{
    InputFile in(path);
    std::string bytes(static_cast<std::size_t>(in.Size()), '\0');
    in.ReadExact(bytes.data(), bytes.size());
    return bytes;
}

std::string CreateMessage(const fs::path& target, DWORD error)
{
    return "Cannot create file \"" + TextOfPath(target) + "\". " + SystemReason(static_cast<int>(error));
}

TEST(WindowsTargets, ReadOnlyAttributeRefusesTheSave)
{
    TempDir dir;
    const fs::path target = dir / "ro.txt";
    WriteFile(target, "keep");
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(Save(target, "new"), CreateMessage(target, ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ro.txt"});
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsTargets, ReplacingKeepsTheAttributes)
{
    TempDir dir;
    const fs::path target = dir / "hidden.txt";
    WriteFile(target, "old");
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(Save(target, "new"), "(no error)");
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_TRUE(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// Another program holds the target open and shares nothing: the save fails with the system's reason, before
// or after the writing, and leaves the target and the folder as they were.
TEST(WindowsTargets, AFileHeldWithoutSharing)
{
    TempDir dir;
    const fs::path target = dir / "held.txt";
    WriteFile(target, "old");
    auto hold = [&] {
        return ::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    };

    HANDLE holder = hold();
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Save(target, "new"), CreateMessage(target, ERROR_SHARING_VIOLATION));
    ::CloseHandle(holder);

    const std::string late = CreateErrorOf([&] {
        OutputFile out(target);
        out.Write("new", 3);
        holder = hold();
        out.Commit();
    });
    ::CloseHandle(holder);
    EXPECT_EQ(late, CreateMessage(target, ERROR_SHARING_VIOLATION));
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"held.txt"});
}

// Paths past 260 characters, and names in scripts the ANSI code page lacks, are written, read and split.
TEST(WindowsPaths, LongPathsAndNamesInAnyScript)
{
    SetAnsiCodePage(936);
    TempDir dir;
    fs::path deep = dir.Path();
    for (int i = 0; i < 6; ++i)
        deep /= std::string(50, static_cast<char>('a' + i));
    ASSERT_TRUE(fs::create_directories(L"\\\\?\\" + deep.native()));

    const struct {
        const char* what;
        fs::path file;
    } cases[] = {
        {"long path", deep / "notes.txt"},
        // 한국어 and an emoji
        {"Korean and emoji",
         dir.Path() / PathFromText("\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\xF0\x9F\x98\x80.txt")},
        // 淺 is 9C 5C in 936: its second byte is no separator, in the name or in the extension
        {"double-byte 5C name", dir.Path() / PathFromText("\xE6\xB7\xBA.txt")},
        {"double-byte 5C extension", dir.Path() / PathFromText("x.\xE6\xB7\xBA")},
    };
    for (const auto& c : cases) {
        ASSERT_GT(TextOfPath(deep).size(), 260u);
        EXPECT_EQ(Save(c.file, "0123456789"), "(no error)") << c.what;
        EXPECT_EQ(Load(c.file), "0123456789") << c.what;
        const std::string input = TextOfPath(c.file);
        ASSERT_EQ(brasvel::split::CutBySize(input, 10, 5), brasvel::split::CutOutcome::Done) << c.what;
        const std::string extension = brasvel::split::ExtensionOf(input);
        EXPECT_EQ(extension, input.substr(input.rfind('.'))) << c.what;
        EXPECT_EQ(Load(PathFromText(input + "_1" + extension)), "01234") << c.what;
        EXPECT_EQ(Load(PathFromText(input + "_2" + extension)), "56789") << c.what;
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{
                                 "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                 "x.\xE6\xB7\xBA",
                                 "x.\xE6\xB7\xBA_1.\xE6\xB7\xBA",
                                 "x.\xE6\xB7\xBA_2.\xE6\xB7\xBA",
                                 "\xE6\xB7\xBA.txt",
                                 "\xE6\xB7\xBA.txt_1.txt",
                                 "\xE6\xB7\xBA.txt_2.txt",
                                 "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\xF0\x9F\x98\x80.txt",
                                 "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\xF0\x9F\x98\x80.txt_1.txt",
                                 "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\xF0\x9F\x98\x80.txt_2.txt",
                             }));
}

// A read or a write that waits on a pipe, broken off as brasvel-cli's Ctrl-C handler does it
// (CancelSynchronousIo): it ends the work when the work is cancelled, and is tried again when not.
TEST(WindowsPipes, ABrokenOffWaitEndsOnlyACancelledWork)
{
    static std::atomic<bool> cancelled{false};
    SetInterruptedCallCheck([] { return cancelled.load(); });
    struct Reset {
        ~Reset() { SetInterruptedCallCheck(nullptr); }
    } reset;
    const std::wstring prefix = L"\\\\.\\pipe\\brasvel-test-" + std::to_wstring(::GetCurrentProcessId());

    // Runs `wait` on a thread and breaks off the call it waits in (false when it never waited); `release`
    // then ends any wait that is left.
    const auto breakOff = [](const std::function<void()>& wait, const std::function<void()>& release) {
        std::atomic<HANDLE> thread{nullptr};
        std::thread waiting([&] {
            thread = ::OpenThread(THREAD_TERMINATE, FALSE, ::GetCurrentThreadId());
            wait();
        });
        // CancelSynchronousIo finds nothing to break off until the thread waits.
        bool brokenOff = false;
        for (int tries = 0; tries < 5000 && !brokenOff; ++tries) {
            ::Sleep(1);
            brokenOff = thread.load() && ::CancelSynchronousIo(thread.load());
        }
        release();
        waiting.join();
        ::CloseHandle(thread.load());
        return brokenOff;
    };

    for (const bool cancel : {false, true}) {
        cancelled = cancel;
        const std::wstring name = prefix + (cancel ? L"-cancelled" : L"-going-on");
        const HANDLE server = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                                 1, 4096, 4096, 0, nullptr);
        ASSERT_NE(server, INVALID_HANDLE_VALUE);
        InputFile in{fs::path(name)};
        std::string got(3, '\0');
        bool stopped = false;
        const bool brokenOff = breakOff(
            [&] {
                try {
                    in.ReadExact(got.data(), got.size());
                } catch (const OperationCancelled&) {
                    stopped = true;
                } catch (const std::exception&) {
                }
            },
            [&] {
                DWORD written = 0;
                ::WriteFile(server, "abc", 3, &written, nullptr);
            });
        EXPECT_TRUE(brokenOff);
        EXPECT_EQ(stopped, cancel);
        if (!cancel) {
            EXPECT_EQ(got, "abc");
        }
        ::CloseHandle(server);
    }

    // Nobody reads: a write of more than the pipe holds waits until the cancel.
    cancelled = true;
    const std::wstring name = prefix + L"-write";
    const HANDLE server = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                             4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    OutputFile out{fs::path(name)};
    const std::string bytes(std::size_t{1} << 20, 'x');
    bool stopped = false;
    const bool brokenOff = breakOff(
        [&] {
            try {
                out.Write(bytes.data(), bytes.size());
            } catch (const OperationCancelled&) {
                stopped = true;
            } catch (const std::exception&) {
            }
        },
        [&] { ::DisconnectNamedPipe(server); });
    EXPECT_TRUE(brokenOff);
    EXPECT_TRUE(stopped);
    ::CloseHandle(server);
}

// CTest runs this program under a zh_CN locale, from which Wine takes code page 936.
TEST(WindowsCodePage, TheSystemsPage)
{
    if (::GetACP() != 936)
        GTEST_SKIP() << "the system's ANSI code page is " << ::GetACP()
                     << ", not 936 (run under zh_CN.UTF-8)";
    SetAnsiCodePageFromEnvironment();
    EXPECT_EQ(AnsiCodePage(), 936u);
    EXPECT_TRUE(IsLeadByte(0x9C));
    EXPECT_EQ(brasvel::test::ToHex(WideToAnsi(u"\u6DFA")), "9C 5C");
}

} // namespace
