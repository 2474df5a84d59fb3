#include "platform/file.h"

#include "platform/filedetail.h"
#include "platform/fileerror.h"
#include "platform/savetarget.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace brasvel::platform
{
namespace fs = std::filesystem;
using namespace detail;

namespace
{

// The longest name the folder takes. A split asks for every piece in the same folder, so the last answer
// is kept.
long NameMax(const fs::path& folder)
{
    static std::mutex mutex;
    static fs::path lastFolder;
    static long lastAnswer = -1;
    const std::lock_guard lock(mutex);
    if (folder != lastFolder || lastAnswer <= 0) {
        lastAnswer = ::pathconf(folder.c_str(), _PC_NAME_MAX);
        lastFolder = folder;
    }
    return lastAnswer;
}

// Refusals of a new name or a rename that still leave a writable target writable in place.
bool MayWriteInPlaceAfter(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == EBUSY || error == EXDEV;
}

// The descriptor that a name such as /dev/stdout, /dev/fd/3 or /proc/self/fd/3 stands for, when it is open
// for writing: the caller opened it (a shell's `>>` or a pipe), so it is written as it is, not replaced.
int DescriptorNamed(const fs::path& name)
{
    const std::string& text = name.native();
    int fd = -1;
    if (text == "/dev/stdout")
        fd = STDOUT_FILENO;
    else if (text == "/dev/stderr")
        fd = STDERR_FILENO;
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
            text.find_first_not_of("0123456789", prefix.size()) == std::string::npos && text.size() < 16)
            fd = std::stoi(text.substr(prefix.size()));
    }
    const int flags = fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
        return -1;
    return fd;
}

fs::path SystemTemporaryFolder()
{
    std::error_code ec;
    fs::path folder = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : folder;
}

} // namespace

OutputFile::OutputFile(const fs::path& requested, const fs::path& temporaryFolder)
    : m_requested(requested), m_target(requested), m_namedFolder(temporaryFolder)
{
    if (const int fd = DescriptorNamed(requested); fd >= 0) {
        m_mode = Mode::Direct;
        m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (m_fd < 0)
            throw FileCreateError(requested, errno);
        return;
    }
    m_target = FollowLinks(requested);
    struct stat st {
    };
    m_existed = ::stat(m_target.c_str(), &st) == 0;
    if (m_existed && S_ISDIR(st.st_mode))
        throw FileCreateError(requested, EISDIR);
    if (m_existed && !S_ISREG(st.st_mode)) {
        // Without O_NONBLOCK, a pipe nobody reads would wait for a reader for ever; then it is ENXIO.
        m_mode = Mode::Direct;
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            throw FileCreateError(requested, errno);
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        return;
    }
    // A file without any write permission is read-only, also to an administrator.
    if (m_existed && (st.st_mode & 0222) == 0)
        throw FileCreateError(requested, EACCES);
    if (m_existed && ::access(m_target.c_str(), W_OK) != 0)
        throw FileCreateError(requested, errno);

    const fs::path folder = FolderOf(m_target);
    if (m_namedFolder.empty())
        m_namedFolder = folder;
    const long nameMax = NameMax(folder);
    if (nameMax > 0 && m_target.filename().native().size() > static_cast<std::size_t>(nameMax))
        throw FileCreateError(requested, ENAMETOOLONG);

    // Renaming over a file would cut its other hard links off the new content.
    if (m_existed && st.st_nlink > 1)
        m_mode = Mode::InPlace;
    // Another user's file in a sticky folder cannot be renamed over; known now, its room is taken before a
    // set commits.
    struct stat folderStat {
    };
    if (m_existed && ::geteuid() != 0 && st.st_uid != ::geteuid() &&
        ::stat(folder.c_str(), &folderStat) == 0 && (folderStat.st_mode & S_ISVTX) &&
        folderStat.st_uid != ::geteuid())
        m_mode = Mode::InPlace;
    // A new file gets the mode an ordinary create would give it, through the umask; a replaced one keeps its
    // own.
    const int error = OpenTemporary(folder, m_existed ? 0600 : 0666);
    if (error != 0) {
        if (!m_existed || !MayWriteInPlaceAfter(error))
            throw FileCreateError(requested, error);
        m_mode = Mode::InPlace;
        m_namedFolder = SystemTemporaryFolder();
        if (OpenTemporary(m_namedFolder, 0600) != 0)
            throw FileCreateError(requested, error);
    }
    if (m_existed && m_mode == Mode::Replace)
        m_replaced = st;
}

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_reserved >= 0)
        ::close(m_reserved);
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

int OutputFile::OpenTemporary(const fs::path& folder, mode_t mode)
{
    m_folder = folder;
    m_fd = CreateUnnamed(folder, mode);
    if (m_fd >= 0) {
        m_unnamed = true;
        return 0;
    }
    if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOENT || errno == ENOTDIR)
        return errno;
    // The file system cannot make a file without a name: it gets a hidden one.
    m_fd = CreateTemporary(m_namedFolder, O_RDWR, mode, m_temporary);
    return m_fd >= 0 ? 0 : errno;
}

void OutputFile::Write(const char* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(m_fd, data, std::min(count, kBlock));
        if (n < 0 && errno == EINTR) {
            StopIfInterruptCancels();
            continue;
        }
        if (n <= 0) {
            m_failed = true;
            throw StreamWriteError(m_requested, n < 0 ? errno : ENOSPC);
        }
        data += n;
        count -= static_cast<std::size_t>(n);
    }
}

void OutputFile::Finish()
{
    if (m_failed)
        throw StreamWriteError();
    if (m_finished)
        return;
    m_finished = true;
    // After the writing: a write by an ordinary user clears set-id bits.
    if (m_replaced) {
        KeepOwnerAndMode(m_fd, *m_replaced);
        KeepExtendedAttributes(m_fd, m_target);
    }
    // A file without a name lives only through its descriptor until it gets one.
    if (!m_unnamed)
        CloseTemporary();
}

void OutputFile::CloseTemporary()
{
    const int fd = m_fd;
    m_fd = -1;
    if (fd >= 0 && ::close(fd) != 0) {
        m_failed = true;
        throw StreamWriteError();
    }
}

bool OutputFile::Detachable() const
{
    return m_mode == Mode::Replace && m_finished && !m_failed && m_target == m_requested &&
           (m_unnamed || !m_temporary.empty());
}

int OutputFile::TakeUnnamed()
{
    if (!m_unnamed)
        return -1;
    m_unnamed = false;
    return std::exchange(m_fd, -1);
}

void OutputFile::MoveTo(const fs::path& to)
{
    if (m_unnamed) {
        if (LinkDescriptor(m_fd, to) != 0) {
            m_failed = true;
            throw StreamWriteError();
        }
        m_unnamed = false;
        CloseTemporary();
        return;
    }
    if (::rename(m_temporary.c_str(), to.c_str()) != 0) {
        m_failed = true;
        throw StreamWriteError();
    }
    m_temporary.clear();
}

fs::path OutputFile::ContentPath() const
{
    if (m_mode == Mode::Direct)
        return {};
    if (m_unnamed)
        return "/proc/self/fd/" + std::to_string(m_fd);
    return m_temporary;
}

bool OutputFile::CommitsInPlace() const
{
    return m_mode == Mode::InPlace;
}

int OutputFile::OpenTarget()
{
    const int target = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (target < 0)
        throw FileCreateError(m_requested, errno);
    return target;
}

void OutputFile::Reserve()
{
    Finish();
    if (m_mode == Mode::Replace) {
        // Renamed over, the target needs no room of its own; but one made read-only since stays.
        if (m_existed && ::access(m_target.c_str(), W_OK) != 0 && errno != ENOENT)
            throw FileCreateError(m_requested, errno);
        return;
    }
    if (m_mode != Mode::InPlace || m_reserved >= 0)
        return;
    struct stat content {
    };
    const fs::path source = ContentPath();
    if (::stat(source.c_str(), &content) != 0)
        throw StreamReadError();
    m_reserved = OpenTarget();
    // Blocks past the old end are taken without changing the size: a file system that reserves nothing
    // (no fallocate) is written as it comes.
    if (content.st_size > 0 && ::fallocate(m_reserved, FALLOC_FL_KEEP_SIZE, 0, content.st_size) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        const int error = errno;
        // Gives back what was taken past the old end.
        struct stat old {
        };
        if (::fstat(m_reserved, &old) == 0)
            (void)!::ftruncate(m_reserved, old.st_size);
        ::close(std::exchange(m_reserved, -1));
        throw FileCreateError(m_requested, error);
    }
}

int OutputFile::GiveHiddenName()
{
    const int error = WithNewName(
        m_folder, ".brasvel-", [this](const fs::path& name) { return LinkDescriptor(m_fd, name); },
        m_temporary);
    if (error != 0)
        m_temporary.clear();
    else
        m_unnamed = false;
    return error;
}

int OutputFile::Rename()
{
    if (m_unnamed) {
        // A new target gets its name in one step; one that exists needs a name to rename from.
        if (!m_existed) {
            const int error = LinkDescriptor(m_fd, m_target);
            if (error != EEXIST) {
                if (error == 0) {
                    m_unnamed = false;
                    ::close(m_fd);
                    m_fd = -1;
                }
                return error;
            }
        }
        if (const int error = GiveHiddenName(); error != 0)
            return error;
        // Files that can be made without a name are local: their write errors showed at write time.
        ::close(m_fd);
        m_fd = -1;
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return errno;
    m_temporary.clear();
    return 0;
}

void OutputFile::Commit()
{
    Finish();
    if (m_mode == Mode::Direct)
        return;
    if (m_mode == Mode::Replace) {
        const int error = Rename();
        if (error == 0)
            return;
        if (!m_existed || !MayWriteInPlaceAfter(error) || ::access(m_target.c_str(), W_OK) != 0)
            throw FileCreateError(m_requested, error);
        m_mode = Mode::InPlace;
    }
    CopyInPlace();
}

void OutputFile::CopyInPlace()
{
    int source = m_fd;
    if (source < 0) {
        source = ::open(m_temporary.c_str(), O_RDONLY | O_CLOEXEC);
        if (source < 0)
            throw StreamReadError();
    }
    struct Closer {
        int fd;
        bool own;
        ~Closer()
        {
            if (own && fd >= 0)
                ::close(fd);
        }
    } sourceCloser{source, source != m_fd};
    struct stat st {
    };
    if (::fstat(source, &st) != 0)
        throw StreamReadError();
    const std::int64_t size = st.st_size;

    const bool reserved = m_reserved >= 0;
    const int target = reserved ? std::exchange(m_reserved, -1) : OpenTarget();
    Closer targetCloser{target, true};
    // Room first, so that a full disk fails before a byte of the old content is overwritten.
    if (!reserved && size > 0 && ::fallocate(target, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        throw StreamWriteError();

    int error = 0;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBlock);
    for (std::int64_t at = 0; at < size && error == 0;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size - at, kBlock));
        std::int64_t from = at;
        try {
            error = ReadFrom(source, &from, buffer.get(), want) == want ? 0 : EIO;
        } catch (const StreamReadError&) {
            error = EIO;
        }
        if (error == 0)
            error = WriteAllAt(target, buffer.get(), want, at);
        at += static_cast<std::int64_t>(want);
    }
    if (error == 0 && ::ftruncate(target, size) != 0)
        error = errno;
    targetCloser.own = false;
    if (::close(target) != 0 && error == 0)
        error = errno;
    if (error == 0)
        return;

    // The target is half old, half new: the new content must not go with the temporary file. It gets a
    // name the user can see, or keeps its hidden one.
    fs::path kept;
    const int keptError = WithNewName(
        m_folder, "brasvel-",
        [this](const fs::path& name) {
            if (m_unnamed)
                return LinkDescriptor(m_fd, name);
            return ::link(m_temporary.c_str(), name.c_str()) == 0 ? 0 : errno;
        },
        kept);
    if (keptError != 0 && m_unnamed)
        throw StreamWriteError();
    if (keptError != 0)
        kept = std::exchange(m_temporary, {});
    throw ContentKeptError(m_requested, error, kept);
}

void CheckStaged(const fs::path& target)
{
    struct stat st {
    };
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return;
        throw FileCreateError(target, errno);
    }
    if (S_ISDIR(st.st_mode))
        throw FileCreateError(target, EISDIR);
    // Became a link, a second name of another file or something else than a file since it was written:
    // renaming over it is no longer what a replacement means.
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1)
        throw FileCreateError(target, EBUSY);
    if ((st.st_mode & 0222) == 0)
        throw FileCreateError(target, EACCES);
    if (::access(target.c_str(), W_OK) != 0)
        throw FileCreateError(target, errno);
}

void CommitStaged(int unnamed, const fs::path& named, const fs::path& target)
{
    if (unnamed >= 0) {
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{unnamed};
        // A new target gets its name in one step; one that exists needs a name to rename from.
        int error = LinkDescriptor(unnamed, target);
        if (error == 0)
            return;
        if (error == EEXIST)
            error = LinkDescriptor(unnamed, named);
        if (error != 0)
            throw FileCreateError(target, error);
    }
    if (::rename(named.c_str(), target.c_str()) != 0)
        throw FileCreateError(target, errno);
}

std::size_t DescriptorsForStaging()
{
    // Held open, a finished file without a name leaves nothing behind when the process is killed; named,
    // it would. So a set holds as many as the system lets a process have, less some for the rest of the work.
    static const std::size_t usable = [] {
        constexpr rlim_t kEnough = rlim_t{1} << 20;
        constexpr rlim_t kForTheRest = 256;
        struct rlimit limit {
        };
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return std::size_t{0};
        const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? kEnough : std::min(limit.rlim_max, kEnough);
        if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur < wanted) {
            struct rlimit raised = limit;
            raised.rlim_cur = wanted;
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
                limit.rlim_cur = wanted;
        }
        if (limit.rlim_cur == RLIM_INFINITY)
            limit.rlim_cur = kEnough;
        return limit.rlim_cur > kForTheRest ? static_cast<std::size_t>(limit.rlim_cur - kForTheRest)
                                            : std::size_t{0};
    }();
    return usable;
}

fs::path CreateStagingFolder(const fs::path& besideFile)
{
    const fs::path folder = FolderOf(besideFile);
    const auto make = [](const fs::path& name) { return ::mkdir(name.c_str(), 0700) == 0 ? 0 : errno; };
    fs::path name;
    int error = WithNewName(folder, "." + besideFile.filename().native() + ".brasvel-", make, name);
    if (error == ENAMETOOLONG)
        error = WithNewName(folder, ".brasvel-", make, name);
    if (error != 0)
        throw FileCreateError(besideFile, error);
    return name;
}

} // namespace brasvel::platform
