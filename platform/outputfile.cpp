#include "platform/file.h"

#include "platform/filedetail.h"
#include "platform/fileerror.h"
#include "platform/savetarget.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// What a target is, learnt before anything is opened for it.
struct Examined {
    int descriptor = -1; // the caller's open descriptor that the name stands for
    fs::path target;     // links followed
    bool existed = false;
    struct stat st {
    };
    bool special = false; // something else than a regular file: written directly
    bool inPlace = false; // written in place: renaming over it would do more than replace its content
};

// Throws FileCreateError for a target that cannot be written: a directory, a read-only file, a name too long.
Examined Examine(const fs::path& requested)
{
    Examined e;
    e.descriptor = DescriptorNamed(requested);
    if (e.descriptor >= 0)
        return e;
    e.target = FollowLinks(requested);
    e.existed = ::stat(e.target.c_str(), &e.st) == 0;
    if (e.existed && S_ISDIR(e.st.st_mode))
        throw FileCreateError(requested, EISDIR);
    if (e.existed && !S_ISREG(e.st.st_mode)) {
        e.special = true;
        return e;
    }
    // A file without any write permission is read-only, also to an administrator.
    if (e.existed && (e.st.st_mode & 0222) == 0)
        throw FileCreateError(requested, EACCES);
    if (e.existed && ::access(e.target.c_str(), W_OK) != 0)
        throw FileCreateError(requested, errno);

    const fs::path folder = FolderOf(e.target);
    const long nameMax = NameMax(folder);
    if (nameMax > 0 && e.target.filename().native().size() > static_cast<std::size_t>(nameMax))
        throw FileCreateError(requested, ENAMETOOLONG);

    // Renaming over a file would cut its other hard links off the new content.
    if (e.existed && e.st.st_nlink > 1)
        e.inPlace = true;
    // Another user's file in a sticky folder cannot be renamed over; known now, its room is taken before a
    // set commits.
    struct stat folderStat {
    };
    if (e.existed && ::geteuid() != 0 && e.st.st_uid != ::geteuid() &&
        ::stat(folder.c_str(), &folderStat) == 0 && (folderStat.st_mode & S_ISVTX) &&
        folderStat.st_uid != ::geteuid())
        e.inPlace = true;
    return e;
}

} // namespace

OutputFile::OutputFile(const fs::path& requested, const fs::path& temporaryFolder)
    : m_requested(requested), m_target(requested), m_namedFolder(temporaryFolder)
{
    const Examined examined = Examine(requested);
    if (examined.descriptor >= 0) {
        m_mode = Mode::Direct;
        m_fd = ::fcntl(examined.descriptor, F_DUPFD_CLOEXEC, 0);
        if (m_fd < 0)
            throw FileCreateError(requested, errno);
        return;
    }
    m_target = examined.target;
    m_existed = examined.existed;
    const struct stat& st = examined.st;
    if (examined.special) {
        // Without O_NONBLOCK, a pipe nobody reads would wait for a reader for ever; then it is ENXIO.
        m_mode = Mode::Direct;
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            throw FileCreateError(requested, errno);
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        return;
    }
    const fs::path folder = FolderOf(m_target);
    if (m_namedFolder.empty())
        m_namedFolder = folder;
    if (examined.inPlace)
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

OutputFile::OutputFile(NativeFile file, const fs::path& name)
    : m_requested(name), m_target(name), m_mode(Mode::Direct), m_fd(file)
{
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

bool CheckStaged(const fs::path& target)
{
    struct stat st {
    };
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return false;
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
    return true;
}

std::int64_t StagedSize(int staged)
{
    struct stat st {
    };
    if (::fstat(staged, &st) != 0)
        throw StreamReadError();
    return st.st_size;
}

std::size_t ReadStaged(int staged, std::int64_t offset, char* buffer, std::size_t count)
{
    return ReadFrom(staged, &offset, buffer, count);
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

// ---- Spool

Spool::Spool(const fs::path& folder) : m_folder(folder)
{
    int fd = CreateUnnamed(folder, 0600);
    if (fd < 0 && errno != EMFILE && errno != ENFILE && errno != ENOSPC && errno != EDQUOT) {
        // Without files that have no name, a name that goes at once.
        fs::path name;
        fd = CreateTemporary(folder, O_RDWR, 0600, name);
        if (fd >= 0)
            ::unlink(name.c_str());
    }
    if (fd < 0)
        throw FileCreateError(folder, errno);
    m_writer.reset(new OutputFile(fd, folder));
    struct statvfs fileSystem {
    };
    if (::fstatvfs(fd, &fileSystem) == 0 && fileSystem.f_frsize > 0)
        m_block = static_cast<std::int64_t>(fileSystem.f_frsize);
}

Spool::~Spool() = default;

bool Spool::Takes(const fs::path& target) const
{
    const Examined examined = Examine(target);
    return examined.descriptor < 0 && !examined.special && !examined.inPlace && examined.target == target;
}

OutputFile& Spool::Writer(const fs::path& target)
{
    m_writer->m_requested = target;
    return *m_writer;
}

std::int64_t Spool::End() const
{
    return StagedSize(m_writer->m_fd);
}

std::size_t Spool::ReadAt(std::int64_t offset, char* buffer, std::size_t count) const
{
    return ReadFrom(m_writer->m_fd, &offset, buffer, count);
}

void Spool::CopyTo(std::int64_t offset, std::int64_t count, OutputFile& output) const
{
    const int from = m_writer->m_fd;
    while (count > 0) {
        const ssize_t n =
            ::copy_file_range(from, &offset, output.Descriptor(), nullptr,
                              static_cast<std::size_t>(std::min<std::int64_t>(count, kBlock)), 0);
        if (n > 0) {
            count -= n;
            continue;
        }
        if (n == 0)
            throw StreamReadError();
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF &&
            errno != ETXTBSY && errno != EPERM && errno != ENOSPC && errno != EFBIG && errno != EDQUOT)
            throw StreamReadError();
        break;
    }
    // Where the kernel does not copy, or to have the output name a refusal.
    if (count <= 0)
        return;
    const auto block =
        static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(kBlock)));
    const auto buffer = std::make_unique_for_overwrite<char[]>(block);
    while (count > 0) {
        const auto want =
            static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(block)));
        if (ReadFrom(from, &offset, buffer.get(), want) != want)
            throw StreamReadError();
        for (std::size_t done = 0; done < want;) {
            const ssize_t n = ::write(output.Descriptor(), buffer.get() + done, want - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw StreamWriteError(output.m_requested, n < 0 ? errno : ENOSPC);
            done += static_cast<std::size_t>(n);
        }
        count -= static_cast<std::int64_t>(want);
    }
}

void Spool::Truncate(std::int64_t size)
{
    (void)!::ftruncate(m_writer->m_fd, size);
}

std::int64_t Spool::RoomFor(std::int64_t size) const
{
    // A name takes a few dozen bytes of the folder.
    constexpr std::int64_t kName = 64;
    return (size + m_block - 1) / m_block * m_block + kName;
}

void Spool::CheckRoom(std::int64_t bytes, std::int64_t files, const fs::path& target) const
{
    struct statvfs fileSystem {
    };
    const bool known = ::statvfs(m_folder.c_str(), &fileSystem) == 0;
    // A file system that counts its files (inodes) can run out of them before it runs out of room.
    if (known && fileSystem.f_files > 0 && static_cast<std::int64_t>(fileSystem.f_favail) < files)
        throw FileCreateError(target, ENOSPC);
    if (bytes <= 0)
        return;
    // Taken and given back: what the system grants a user counts quotas too.
    const int probe = CreateUnnamed(m_folder, 0600);
    if (probe >= 0) {
        const int error = ::fallocate(probe, 0, 0, bytes) == 0 ? 0 : errno;
        ::close(probe);
        if (error == ENOSPC || error == EDQUOT)
            throw FileCreateError(target, error);
        if (error == 0)
            return;
    }
    if (known &&
        static_cast<std::int64_t>(fileSystem.f_bavail) * static_cast<std::int64_t>(fileSystem.f_frsize) <
            bytes)
        throw FileCreateError(target, ENOSPC);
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
