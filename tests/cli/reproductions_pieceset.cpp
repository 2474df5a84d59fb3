// A split's pieces and its list of checksums are one set: after a failure, a cancel or a kill before the
// commit, the folder holds what it held before, and at most the one hidden folder of a killed run.
#include "cliprocess.h"
#include "reproductions.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

namespace brasvel::test
{

namespace
{
namespace fs = std::filesystem;

// Every entry of the folder (hidden ones too) with its content (a big file by its size and ends); folders
// as "<dir>".
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string& seen = files[entry.path().filename().string()];
        if (entry.is_directory()) {
            seen = "<dir>";
            continue;
        }
        seen = ReadFile(entry.path());
        if (seen.size() > (std::size_t{1} << 20))
            seen = std::to_string(seen.size()) + seen.substr(0, 64) + seen.substr(seen.size() - 64);
    }
    return files;
}

std::string Bytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// The snapshot less the hidden folder of a killed split, which must be the only extra entry.
std::map<std::string, std::string> WithoutStagingFolder(std::map<std::string, std::string> files,
                                                        const std::string& input)
{
    int folders = 0;
    for (auto it = files.begin(); it != files.end();) {
        if (it->first.starts_with("." + input + ".brasvel-") && it->second == "<dir>") {
            ++folders;
            it = files.erase(it);
        } else {
            ++it;
        }
    }
    EXPECT_LE(folders, 1);
    return files;
}

// brasvel-cli started in `folder`, its outputs to /dev/null, with at most `openFiles` descriptors when given.
pid_t StartCli(const std::vector<std::string>& arguments, const fs::path& folder, rlim_t openFiles = 0)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        if (openFiles > 0) {
            const struct rlimit limit {
                openFiles, openFiles
            };
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (::chdir(folder.c_str()) != 0)
            ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(BRASVEL_CLI_PATH)};
        for (const std::string& word : arguments)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        ::execv(argv.front(), argv.data());
        ::_exit(127);
    }
    return pid;
}

int WaitStatus(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The bytes of the finished pieces that a running split holds: in files without a name that it has open
// (one of them may be a spool of many pieces) and in the hidden folder beside `input`.
std::int64_t BytesWaiting(pid_t pid, const fs::path& folder, const std::string& input)
{
    std::int64_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code fileError;
        if (!fs::read_symlink(entry.path(), fileError).string().ends_with("(deleted)"))
            continue;
        const auto size = fs::file_size(entry.path(), fileError);
        bytes += fileError ? 0 : static_cast<std::int64_t>(size);
    }
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.path().filename().string().starts_with("." + input + ".brasvel-"))
            continue;
        std::error_code fileError;
        for (const auto& file : fs::directory_iterator(entry.path(), fileError)) {
            const auto size = fs::file_size(file.path(), fileError);
            bytes += fileError ? 0 : static_cast<std::int64_t>(size);
        }
    }
    return bytes;
}

void ReadOnlyListOnASecondRun(const TempDir& dir)
{
    WriteFile(dir / "data.bin", Bytes(3000, 1));
    ASSERT_EQ(RunCli({"split", "--size", "1000", "--checksums", "data.bin"}, dir.Path()).status, 0);
    fs::permissions(dir / "data.bin.sha256", fs::perms::owner_read | fs::perms::group_read);
    WriteFile(dir / "data.bin", Bytes(3500, 2));
    const auto before = Snapshot(dir.Path());
    const CliResult second = RunCli({"split", "--size", "1000", "--checksums", "data.bin"}, dir.Path());
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("data.bin.sha256"), std::string::npos) << second.err;
    EXPECT_TRUE(Snapshot(dir.Path()) == before) << "the first set stays whole";
    fs::permissions(dir / "data.bin.sha256", fs::perms::owner_all);
}

void PieceNameTakenByAFolder(const TempDir& dir)
{
    WriteFile(dir / "data.bin", Bytes(3000, 3));
    ASSERT_EQ(RunCli({"split", "--size", "1000", "--checksums", "data.bin"}, dir.Path()).status, 0);
    WriteFile(dir / "data.bin", Bytes(5000, 4));
    fs::create_directory(dir / "data.bin_4.bin");
    const auto before = Snapshot(dir.Path());
    const CliResult second = RunCli({"split", "--size", "1000", "--checksums", "data.bin"}, dir.Path());
    EXPECT_EQ(second.status, 1);
    EXPECT_TRUE(Snapshot(dir.Path()) == before);
}

// Ctrl-C while the pieces are read back for their checksums: the earlier set stays as it was.
void InterruptDuringTheChecksums(const TempDir& dir)
{
    constexpr int kPieces = 150;
    WriteFile(dir / "big.bin", Bytes(3000, 5));
    ASSERT_EQ(RunCli({"split", "--size", "1000", "--checksums", "big.bin"}, dir.Path()).status, 0);
    WriteFile(dir / "big.bin", std::string(std::size_t{kPieces} << 20, 'x') + Bytes(1000, 6));
    const auto before = Snapshot(dir.Path());
    const pid_t pid = StartCli({"split", "--size", "1M", "--checksums", "big.bin"}, dir.Path());
    // Every piece finished, and the list begun: a first piece has been read back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (BytesWaiting(pid, dir.Path(), "big.bin") <= (std::int64_t{kPieces} << 20) + 1000 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(pid, SIGINT);
    EXPECT_EQ(WaitStatus(pid), 130);
    EXPECT_TRUE(Snapshot(dir.Path()) == before);
}

// Old pieces with other hard links are written in place; on a disk without room for the second, the first
// must not be new either.
void FullDiskWithHardLinkedPieces(const TempDir& dir)
{
    const fs::path disk = dir / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1600k") != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    WriteFile(disk / "f.bin", Bytes(40000, 7));
    ASSERT_EQ(RunCli({"split", "--size", "20000", "f.bin"}, disk).status, 0);
    fs::create_hard_link(disk / "f.bin_1.bin", disk / "kept1");
    fs::create_hard_link(disk / "f.bin_2.bin", disk / "kept2");
    WriteFile(disk / "f.bin", Bytes(600000, 8));
    const auto before = Snapshot(disk);
    const CliResult second = RunCli({"split", "--size", "300000", "f.bin"}, disk);
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("No space left on device"), std::string::npos) << second.err;
    EXPECT_TRUE(Snapshot(disk) == before) << "every old piece, and no new one";
}

// Pieces that wait in the spool become files of their own only at the commit: on a disk without room for
// those files, the commit must fail before it puts any in place.
void FullDiskUnderSpooledPieces(const TempDir& dir)
{
    const fs::path disk = dir / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=12m") != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    // With few descriptors a thousand pieces wait under names of their own and the rest in the spool; each
    // file takes a page of the disk. The second run's named pieces fit, the files of its spooled ones do not.
    constexpr rlim_t kOpenFiles = 64;
    WriteFile(disk / "f.bin", Bytes(1100, 9));
    ASSERT_EQ(WaitStatus(StartCli({"split", "--size", "1", "f.bin"}, disk, kOpenFiles)), 0);
    ASSERT_EQ(ReadFile(disk / "f.bin_1100.bin").size(), 1u);
    WriteFile(disk / "f.bin", Bytes(2500, 10));
    const auto before = Snapshot(disk);
    EXPECT_EQ(WaitStatus(StartCli({"split", "--size", "1", "f.bin"}, disk, kOpenFiles)), 1);
    EXPECT_TRUE(Snapshot(disk) == before) << "every old piece, and no new one";
}

// SIGKILL at a random moment before the commit, pieces held open, or in the hidden folder and the spool:
// nothing of the run remains but at most its hidden folder. The moment is when a random share (up to nine tenths) of the pieces
// is finished, as the bytes the process holds tell; the process is stopped there and killed only if its set
// is not yet in place (a fast run may be past that point).
void KilledBeforeTheCommit(const TempDir& /*dir*/)
{
    std::mt19937 random(std::random_device{}());
    for (const int pieces : {10, 100, 1000, 5000}) {
        for (const rlim_t openFiles : {rlim_t{0}, rlim_t{64}}) {
            const std::string name = std::to_string(pieces) + (openFiles ? " named or spooled" : " held open");
            const std::size_t pieceSize = std::max(200, 2000000 / pieces);
            const std::vector<std::string> split{"split", "--size", std::to_string(pieceSize), "f.bin"};
            TempDir run;
            WriteFile(run / "f.bin", Bytes(pieces * pieceSize, pieces));
            ASSERT_EQ(WaitStatus(StartCli(split, run.Path(), openFiles)), 0);
            ASSERT_EQ(run.Entries().size(), 1u + pieces) << name;
            WriteFile(run / "f.bin", Bytes(pieces * pieceSize, pieces + 1));
            const auto before = Snapshot(run.Path());
            int killedBefore = 0;
            for (int attempt = 0; attempt < 6 && killedBefore < 3; ++attempt) {
                const auto finished = std::uniform_int_distribution<std::size_t>(0, pieces * 9 / 10)(random);
                const pid_t pid = StartCli(split, run.Path(), openFiles);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (std::chrono::steady_clock::now() < deadline &&
                       static_cast<std::size_t>(BytesWaiting(pid, run.Path(), "f.bin")) / pieceSize <
                           finished) {
                }
                ::kill(pid, SIGSTOP);
                const bool beforeCommit = WithoutStagingFolder(Snapshot(run.Path()), "f.bin") == before;
                ::kill(pid, SIGKILL);
                WaitStatus(pid);
                const auto after = WithoutStagingFolder(Snapshot(run.Path()), "f.bin");
                if (beforeCommit) {
                    ++killedBefore;
                    std::string changed;
                    for (const auto& [file, content] : after)
                        if (!before.contains(file) || before.at(file) != content)
                            changed += " " + file;
                    EXPECT_TRUE(after == before)
                        << name << ", killed after " << finished << " pieces:" << changed;
                }
                // The user deletes the folder a killed run left; the old pieces come back for the next try.
                for (const auto& entry : fs::directory_iterator(run.Path()))
                    if (entry.path().filename() != "f.bin")
                        fs::remove_all(entry.path());
                for (const auto& [file, content] : before)
                    if (file != "f.bin")
                        WriteFile(run / file, content);
            }
            EXPECT_GT(killedBefore, 0) << name << ": no kill came before the commit";
        }
    }
}

} // namespace

std::vector<Reproduction> PieceSetReproductions()
{
    return {
        {"split checksums again with the list read-only keeps the first set", false,
         ReadOnlyListOnASecondRun},
        {"split checksums with a piece name taken by a folder keeps the first set", false,
         PieceNameTakenByAFolder},
        {"split checksums interrupted while reading back keeps the first set", true,
         InterruptDuringTheChecksums},
        {"split on a full disk over hard linked pieces changes none", true, FullDiskWithHardLinkedPieces},
        {"split on a full disk under pieces in the spool changes none", true, FullDiskUnderSpooledPieces},
        {"split killed before its commit leaves at most its hidden folder", true, KilledBeforeTheCommit},
    };
}

} // namespace brasvel::test
