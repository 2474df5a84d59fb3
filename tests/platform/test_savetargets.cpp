// The safe writer against the targets users meet: links, pipes, shared folders and groups, set-id bits, hard
// links; each saved as root and as an ordinary user where permissions matter, and again with the disk full.
#include "platform/file.h"
#include "platform/fileerror.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>

namespace
{
using namespace brasvel::platform;
using brasvel::test::ReadFile;
using brasvel::test::TempDir;
using brasvel::test::WriteFile;
namespace fs = std::filesystem;

// Bare numeric ids are passed straight to chown, setresuid and setgroups, which take numbers, so
// no account entry is read for them.
constexpr uid_t kUser = 40001;  // the one who saves
constexpr uid_t kOther = 40002; // someone else
constexpr gid_t kShared = 5000; // a group both belong to
constexpr uid_t kRoot = 0;

// The identity a child takes in RunAs. The groups vector must not be empty, because RunAs reads
// groups[0] without a check.
struct Actor {
    uid_t uid;
    std::vector<gid_t> groups; // the first is the primary group
};
// Root's supplementary list is reduced to group 0 alone, so a root case gains no access through
// kShared.
const Actor kAsRoot{kRoot, {0}};
const Actor kAsUser{kUser, {kUser, kShared}};
const Actor kAsOther{kOther, {kOther, kShared}};

// Runs `work` in a child process as `actor` and returns what it wrote back; a child that does not end within
// the time limit is killed and reported as hung.
std::string RunAs(const Actor& actor, const std::function<std::string()>& work, int seconds = 20)
{
    // The child writes its answer into channel[1] and the parent reads channel[0]. The parent
    // closes its own copy of the write end so that the read sees end of file once the child exits.
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe failed";
    // In the child the identity is dropped in a fixed order: supplementary groups, then the group
    // ids, then the user ids. After setresuid away from root the process could no longer change
    // its groups.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string answer;
        if (::setgroups(actor.groups.size(), actor.groups.data()) != 0 ||
            ::setresgid(actor.groups[0], actor.groups[0], actor.groups[0]) != 0 ||
            ::setresuid(actor.uid, actor.uid, actor.uid) != 0) {
            // A failed switch comes back as text, so the test's string comparison fails and shows
            // the reason instead of the child crashing.
            answer = std::string("cannot become the user: ") + std::strerror(errno);
        } else {
            try {
                // Any exception from the save becomes the answer. A refused save therefore reports
                // its message text, which the cases compare against.
                answer = work();
            } catch (const std::exception& e) {
                answer = e.what();
            }
        }
        // The whole answer goes out in one write, with its result ignored. _exit skips atexit
        // handlers and stdio flushing, so the child does not run cleanup belonging to the parent's
        // test state.
        [[maybe_unused]] const ssize_t n = ::write(channel[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    pollfd ready{channel[0], POLLIN, 0};
    char buffer[4096];
    for (;;) {
        // The limit applies to each wait for data, not to the whole run. A timeout (0) or a poll
        // error (negative) both count as hung, and the child is killed.
        if (::poll(&ready, 1, seconds * 1000) <= 0) {
            ::kill(child, SIGKILL);
            answer = "hung";
            break;
        }
        // Zero means the child has exited and closed the pipe. A negative result also ends the
        // loop, keeping whatever was read so far.
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return answer;
}

// Saves `content` to `target` with the safe writer: "ok", or the error's text.
std::string Save(const fs::path& target, const std::string& content)
{
    // A failure in the constructor, Write or Commit throws past the return, so "ok" means all
    // three succeeded. RunAs turns the exception into its message.
    OutputFile out(target);
    out.Write(content.data(), content.size());
    out.Commit();
    return "ok";
}

// The same with the file size limited so that the disk is "full" after a few bytes.
std::string SaveToFullDisk(const fs::path& target, const std::string& content)
{
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of killing the
    // process. Both the soft and hard limits are 16 bytes. This runs only in RunAs's child, so the
    // parent's limits are untouched.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return Save(target, content);
}

// A snapshot compared field by field. Gtest prints it through the operator<< below when a
// comparison fails.
struct Attributes {
    std::string content;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    nlink_t links;
    bool operator==(const Attributes&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Attributes& a)
{
    return os << '"' << a.content << "\" " << a.uid << ':' << a.gid << " mode " << std::oct << a.mode
              << std::dec << " links " << a.links;
}

// stat follows links, so inspecting a link's path reports the file it points to.
Attributes AttributesOf(const fs::path& file)
{
    struct stat st {
    };
    if (::stat(file.c_str(), &st) != 0)
        return {"(missing)", 0, 0, 0, 0};
    // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file-type
    // bits.
    return {ReadFile(file), st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777), st.st_nlink};
}

// A folder with an owner, a group and a mode (the mode set last: chown clears set-id bits).
fs::path Folder(const fs::path& path, uid_t uid, gid_t gid, mode_t mode)
{
    fs::create_directories(path);
    // EXPECT rather than ASSERT, so a failed chown is reported and setup still goes on to return
    // the path.
    EXPECT_EQ(::chown(path.c_str(), uid, gid), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
}

fs::path File(const fs::path& path, const std::string& content, uid_t uid, gid_t gid, mode_t mode)
{
    WriteFile(path, content);
    EXPECT_EQ(::chown(path.c_str(), uid, gid), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
}

fs::path Link(const fs::path& path, const fs::path& to, uid_t owner)
{
    fs::create_symlink(to, path);
    // lchown changes the link itself, not its target, and sets both uid and gid to owner. The
    // cases use this to tell a link planted by someone else from the saver's own link.
    EXPECT_EQ(::lchown(path.c_str(), owner, owner), 0);
    return path;
}

std::string CannotCreate(const fs::path& path, const char* reason)
{
    // For example, a refused target "/t/a" with the reason "Permission denied" gives: Cannot
    // create file "/t/a". Permission denied
    return "Cannot create file \"" + path.string() + "\". " + reason;
}

// Every entry under the folder, recursively, so that a temporary file left anywhere shows.
std::vector<std::string> Tree(const fs::path& folder)
{
    std::vector<std::string> names;
    // Directories are listed as well as files, so a stray folder shows too.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    // Sorted, so the comparison does not depend on the order in which the directory is read.
    std::sort(names.begin(), names.end());
    return names;
}

struct TargetCase {
    const char* name;
    Actor actor;
    // Prepares the folder; returns the path to save to.
    std::function<fs::path(const fs::path& root)> setup;
    // In a non-"ok" result the text is only the system's reason; Expected wraps it with the target
    // path through CannotCreate.
    const char* result; // "ok", or the error with <target> for the saved path
    // The file to look at afterwards, relative to the root, and how it must be after a save and after a save
    // that found the disk full.
    const char* inspected;
    // When saved is null, the file is not inspected after the plain save.
    std::function<Attributes()> saved;
    // When kept is null, the case is left out of WritableTargets by Writable().
    std::function<Attributes()> kept;
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.name;
}

// At 42 bytes it goes past the 16-byte limit in SaveToFullDisk, so every full-disk run must hit
// the limit.
const std::string kNew = "the new content, longer than sixteen bytes";

const TargetCase kTargets[] = {
    {"planted_link_in_sticky_folder", kAsUser,
     [](const fs::path& root) {
         Folder(root / "home", kUser, kUser, 0755);
         File(root / "home" / "victim.txt", "secret", kUser, kUser, 0644);
         Folder(root / "shared", kRoot, kRoot, 01777);
         // The saver's own file is reached only through a link owned by kOther in a world-writable
         // sticky folder; the save must fail and the file must stay exactly as it was.
         return Link(root / "shared" / "novel.txt_1.txt", root / "home" / "victim.txt", kOther);
     },
     "Permission denied", "home/victim.txt",
     [] {
         return Attributes{"secret", kUser, kUser, 0644, 1};
     },
     nullptr},
    {"planted_link_in_sticky_folder_as_root", kAsRoot,
     [](const fs::path& root) {
         File(root / "victim.txt", "secret", kUser, kUser, 0644);
         Folder(root / "shared", kRoot, kRoot, 01777);
         return Link(root / "shared" / "novel.txt_1.txt", root / "victim.txt", kOther);
     },
     "Permission denied", "victim.txt",
     [] {
         return Attributes{"secret", kUser, kUser, 0644, 1};
     },
     nullptr},
    {"planted_dangling_link_in_sticky_folder", kAsUser,
     [](const fs::path& root) {
         Folder(root / "home", kUser, kUser, 0755);
         Folder(root / "shared", kRoot, kRoot, 01777);
         // The link points at a file that does not exist; the refused save must not create it.
         return Link(root / "shared" / "novel.txt_1.txt", root / "home" / ".bashrc", kOther);
     },
     "Permission denied", "home/.bashrc",
     [] {
         return Attributes{"(missing)", 0, 0, 0, 0};
     },
     nullptr},
    {"own_link_in_sticky_folder", kAsUser,
     [](const fs::path& root) {
         Folder(root / "home", kUser, kUser, 0755);
         File(root / "home" / "mine.txt", "old", kUser, kUser, 0640);
         Folder(root / "shared", kRoot, kRoot, 01777);
         // Here the saver owns the link, so the save goes through it and mine.txt keeps its 0640
         // mode.
         return Link(root / "shared" / "link.txt", root / "home" / "mine.txt", kUser);
     },
     "ok", "home/mine.txt",
     [] {
         return Attributes{kNew, kUser, kUser, 0640, 1};
     },
     [] {
         return Attributes{"old", kUser, kUser, 0640, 1};
     }},
    {"dangling_link", kAsRoot,
     [](const fs::path& root) {
         fs::create_directories(root / "links");
         fs::create_directories(root / "data");
         // The relative link target is resolved from the links folder, so the file appears under
         // data. The full-disk run must not create it at all.
         return Link(root / "links" / "link.txt", "../data/real.txt", kRoot);
     },
     "ok", "data/real.txt",
     [] {
         return Attributes{kNew, kRoot, kRoot, 0644, 1};
     },
     [] {
         return Attributes{"(missing)", 0, 0, 0, 0};
     }},
    {"pipe_without_reader", kAsRoot,
     [](const fs::path& root) {
         // The expected reason is the C library's text for ENXIO. No file is inspected, and the
         // case does not run with the disk full.
         EXPECT_EQ(::mkfifo((root / "pipe").c_str(), 0666), 0);
         return root / "pipe";
     },
     "No such device or address", "pipe", nullptr, nullptr},
    {"writable_file_in_read_only_folder", kAsUser,
     [](const fs::path& root) {
         // The folder belongs to root with mode 0755, so the user can write the file but cannot
         // add entries beside it.
         Folder(root / "folder", kRoot, kRoot, 0755);
         return File(root / "folder" / "out.txt", "old", kUser, kUser, 0644);
     },
     "ok", "folder/out.txt",
     [] {
         return Attributes{kNew, kUser, kUser, 0644, 1};
     },
     [] {
         return Attributes{"old", kUser, kUser, 0644, 1};
     }},
    {"others_writable_file_in_sticky_folder", kAsUser,
     [](const fs::path& root) {
         Folder(root / "shared", kRoot, kRoot, 01777);
         // The file belongs to kOther and is mode 0666 in a sticky folder; the expected owner
         // stays kOther after the user saves.
         return File(root / "shared" / "out.txt", "old", kOther, kOther, 0666);
     },
     "ok", "shared/out.txt",
     [] {
         return Attributes{kNew, kOther, kOther, 0666, 1};
     },
     [] {
         return Attributes{"old", kOther, kOther, 0666, 1};
     }},
    {"shared_group", kAsUser,
     [](const fs::path& root) {
         Folder(root / "team", kRoot, kShared, 0775);
         return File(root / "team" / "plan.txt", "old", kOther, kShared, 0664);
     },
     "ok", "team/plan.txt",
     [] {
         // Saved by the user in a group-writable folder, the file ends up owned by kUser, still in
         // kShared and still mode 0664.
         return Attributes{kNew, kUser, kShared, 0664, 1};
     },
     [] {
         return Attributes{"old", kOther, kShared, 0664, 1};
     }},
    {"shared_group_as_root", kAsRoot,
     [](const fs::path& root) {
         Folder(root / "team", kRoot, kShared, 0775);
         return File(root / "team" / "plan.txt", "old", kOther, kShared, 0664);
     },
     "ok", "team/plan.txt",
     [] {
         // As root the same save keeps kOther as the owner.
         return Attributes{kNew, kOther, kShared, 0664, 1};
     },
     [] {
         return Attributes{"old", kOther, kShared, 0664, 1};
     }},
    {"set_id_bits_as_root", kAsRoot,
     [](const fs::path& root) { return File(root / "tool", "old", kUser, kShared, 06755); }, "ok", "tool",
     [] {
         return Attributes{kNew, kUser, kShared, 06755, 1};
     },
     [] {
         return Attributes{"old", kUser, kShared, 06755, 1};
     }},
    {"own_set_group_id_file", kAsUser,
     [](const fs::path& root) {
         Folder(root / "mine", kUser, kUser, 0755);
         return File(root / "mine" / "tool", "old", kUser, kShared, 02775);
     },
     "ok", "mine/tool",
     [] {
         return Attributes{kNew, kUser, kShared, 02775, 1};
     },
     [] {
         return Attributes{"old", kUser, kShared, 02775, 1};
     }},
    {"set_id_bits_dropped_when_the_owner_changes", kAsUser,
     [](const fs::path& root) {
         Folder(root / "team", kRoot, kShared, 0775);
         return File(root / "team" / "tool", "old", kOther, kShared, 06775);
     },
     "ok", "team/tool",
     [] {
         // When the owner changes from kOther to kUser, the expected mode loses both set-id bits:
         // 06775 becomes 0775.
         return Attributes{kNew, kUser, kShared, 0775, 1};
     },
     [] {
         return Attributes{"old", kOther, kShared, 06775, 1};
     }},
    {"two_hard_links", kAsRoot,
     [](const fs::path& root) {
         File(root / "a.txt", "old", kRoot, kRoot, 0644);
         fs::create_hard_link(root / "a.txt", root / "b.txt");
         // The save goes to a.txt but b.txt is inspected. b.txt must show the new content with a
         // link count of 2, so both names still share one file.
         return root / "a.txt";
     },
     "ok", "b.txt",
     [] {
         return Attributes{kNew, kRoot, kRoot, 0644, 2};
     },
     [] {
         return Attributes{"old", kRoot, kRoot, 0644, 2};
     }},
};

class SaveTargets : public testing::TestWithParam<TargetCase>
{
protected:
    void SetUp() override
    {
        // Every case switches users with setgroups and setresuid, which an unprivileged process
        // cannot do.
        if (::geteuid() != 0)
            GTEST_SKIP() << "acting as other users needs root";
        // The other uids need to pass through the test folder. tmp mirrors a world-writable sticky
        // temporary folder.
        ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);
        Folder(m_dir / "tmp", kRoot, kRoot, 01777);
    }

    // Runs the save as the case's actor, with its temporary folder inside the test's folder so that a
    // temporary file left behind shows.
    std::string Run(const fs::path& target, bool diskFull)
    {
        const fs::path tmp = m_dir / "tmp";
        return RunAs(GetParam().actor, [&] {
            ::setenv("TMPDIR", tmp.c_str(), 1);
            return diskFull ? SaveToFullDisk(target, kNew) : Save(target, kNew);
        });
    }

    std::string Expected(const char* result, const fs::path& target)
    {
        return std::string(result) == "ok" ? "ok" : CannotCreate(target, result);
    }

    TempDir m_dir;
};

// The cases that save, again with the disk full.
class WritableTargets : public SaveTargets
{
};

TEST_P(SaveTargets, KeepContentOwnerModeAndLinks)
{
    const TargetCase& c = GetParam();
    const fs::path root = m_dir / "saved";
    fs::create_directories(root);
    const fs::path target = c.setup(root);
    // Taken after setup and before the save, so the only difference allowed is the file a
    // successful save creates.
    auto expectedTree = Tree(m_dir.Path());
    const bool wasLink = fs::is_symlink(target);
    // This applies only to dangling_link: its target file is new, so its path relative to m_dir,
    // "saved/data/real.txt", is added to the expected tree.
    if (std::string(c.result) == "ok" && !fs::exists(root / c.inspected)) {
        expectedTree.push_back(fs::relative(root / c.inspected, m_dir.Path()).string());
        std::sort(expectedTree.begin(), expectedTree.end());
    }

    EXPECT_EQ(Run(target, false), Expected(c.result, target));
    if (c.saved) {
        EXPECT_EQ(AttributesOf(root / c.inspected), c.saved());
    }
    // The whole tree is compared, tmp included, so a temporary left in either place fails the
    // test.
    EXPECT_EQ(Tree(m_dir.Path()), expectedTree) << "nothing left behind";
    // wasLink is taken before the save; a save that replaced the link with a plain file would
    // change it.
    EXPECT_EQ(fs::is_symlink(target), wasLink) << "a link stays a link";
}

TEST_P(WritableTargets, AFullDiskKeepsWhatWasThere)
{
    const TargetCase& c = GetParam();
    const fs::path root = m_dir / "full";
    fs::create_directories(root);
    const fs::path target = c.setup(root);
    const auto before = Tree(m_dir.Path());

    // The expected text is the error the writer reports when the 16-byte limit stops a write.
    EXPECT_EQ(Run(target, true), "Stream write error");
    EXPECT_EQ(AttributesOf(root / c.inspected), c.kept());
    // An unchanged tree means nothing was created, including in tmp.
    EXPECT_EQ(Tree(m_dir.Path()), before);
}

std::vector<TargetCase> Writable()
{
    std::vector<TargetCase> writable;
    std::copy_if(std::begin(kTargets), std::end(kTargets), std::back_inserter(writable),
                 [](const TargetCase& c) { return c.kept != nullptr; });
    return writable;
}

// Gtest names each instance after the case name, so names must be unique and use only letters,
// digits and underscores.
const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Writer, SaveTargets, testing::ValuesIn(kTargets), kCaseName);
INSTANTIATE_TEST_SUITE_P(Writer, WritableTargets, testing::ValuesIn(Writable()), kCaseName);

// A process killed in the middle of a large write leaves nothing in the target's folder.
TEST(OutputFile, AKilledWriterLeavesNothing)
{
    TempDir dir;
    const fs::path folder = dir / "out";
    fs::create_directories(folder);
    // The probe checks whether the file system accepts O_TMPFILE and whether /proc/self/fd can be
    // searched; the test is skipped when it does not or cannot.
    const int probe = ::open(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (probe < 0 || ::access("/proc/self/fd", X_OK) != 0)
        GTEST_SKIP() << "the file system makes no files without names";
    ::close(probe);

    int started[2];
    // The child sends one byte after its first write, so the kill lands only after writing has
    // begun.
    ASSERT_EQ(::pipe(started), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        OutputFile out(folder / "merged.txt");
        // 1 << 20 is 1,048,576 bytes. The loop below writes without end and never commits, so only
        // the kill stops it.
        const std::string block(1 << 20, 'x');
        out.Write(block.data(), block.size());
        [[maybe_unused]] const ssize_t n = ::write(started[1], "w", 1);
        for (;;)
            out.Write(block.data(), block.size());
    }
    char signal = 0;
    // This read blocks until the child has written its first block.
    ASSERT_EQ(::read(started[0], &signal, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(started[0]);
    ::close(started[1]);
    // A killed writer must leave no entry at all in the target's folder.
    EXPECT_EQ(Tree(folder), std::vector<std::string>{});
}

// Targets on mounts of their own: a file mounted over another (as containers get them) cannot be renamed
// over, so it is written in place; a hard-linked file on a full file system fails before a byte of it
// changes. Both need root to mount.
TEST(OutputFile, MountedTargets)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    TempDir dir;
    const fs::path bound = dir / "bound.txt", source = dir / "source.txt";
    WriteFile(source, "old");
    // A bind mount needs an existing file to mount over, so an empty bound.txt is created first.
    WriteFile(bound, "");
    if (::mount(source.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount: " << std::strerror(errno);
    // Failures are caught inside so that the umount below always runs before any check.
    const std::string saved = [&] {
        try {
            return Save(bound, kNew);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    }();
    ::umount(bound.c_str());
    EXPECT_EQ(saved, "ok");
    EXPECT_EQ(ReadFile(source), kNew);
    // Only the two original names remain, so nothing was left beside the bound file.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"bound.txt", "source.txt"}));

    const fs::path disk = dir / "disk";
    fs::create_directory(disk);
    // The file system is a tmpfs limited to 1 MiB.
    if (::mount("brasvel-test", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a small file system: " << std::strerror(errno);
    // 300 << 10 is 307,200 bytes of old content, shared by a.txt and b.txt, and 600 << 10 is
    // 614,400 bytes of new content.
    const std::string old(300 << 10, 'o'), bigger(600 << 10, 'n');
    WriteFile(disk / "a.txt", old);
    fs::create_hard_link(disk / "a.txt", disk / "b.txt");
    std::string full;
    try {
        Save(disk / "a.txt", bigger);
    } catch (const std::exception& e) {
        full = e.what();
    }
    // These are read before the umount, which discards everything the tmpfs held.
    const bool unchanged = ReadFile(disk / "b.txt") == old && fs::hard_link_count(disk / "a.txt") == 2;
    const auto left = Tree(disk);
    ::umount(disk.c_str());
    EXPECT_EQ(full, "Stream write error");
    EXPECT_TRUE(unchanged);
    // Only the two link names may remain; no partial or temporary file is left behind.
    EXPECT_EQ(left, (std::vector<std::string>{"a.txt", "b.txt"}));
}

} // namespace
