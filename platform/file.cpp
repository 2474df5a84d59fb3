#include "platform/file.h"

#include "platform/fileerror.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>

namespace brasvel::platform
{
namespace fs = std::filesystem;

namespace
{

constexpr std::size_t kBlock = std::size_t{4} << 20;
constexpr std::int64_t kCopyStep = std::int64_t{16} << 20;

// Creates a new file ".brasvel-XXXXXX" in the folder, opened with `access` (O_WRONLY, O_RDWR) and `mode`
// (less the umask), as mkostemp does but without a second call to set the mode; its name goes to `name`. -1
// with errno on failure.
int CreateTemporary(const fs::path& folder, int access, mode_t mode, fs::path& name)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string leaf = ".brasvel-";
        for (int i = 0; i < 6; ++i)
            leaf += kLetters[random() % (sizeof kLetters - 1)];
        name = folder / leaf;
        const int fd = ::open(name.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Reads up to `count` bytes, fewer only at the end; from `*offset` (advanced) when given, else from the
// file's position.
std::size_t ReadFrom(int fd, std::int64_t* offset, char* buffer, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const std::size_t want = std::min(count - done, kBlock);
        const ssize_t n =
            offset ? ::pread(fd, buffer + done, want, *offset) : ::read(fd, buffer + done, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw StreamReadError();
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
        if (offset)
            *offset += n;
    }
    return done;
}

fs::path FolderOf(const fs::path& path)
{
    const fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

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

} // namespace

// ---- InputFile

InputFile::InputFile(const fs::path& path)
{
    // Without O_NONBLOCK, opening a named pipe would wait for a writer and hang the window.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        throw FileOpenError(path, errno);
    struct stat st {
    };
    if (::fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(m_fd);
        throw FileOpenError(path, error);
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
}

InputFile::~InputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::int64_t InputFile::Size() const
{
    struct stat st {
    };
    if (::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode))
        return st.st_size;
    const off_t here = ::lseek(m_fd, 0, SEEK_CUR);
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    if (here >= 0)
        ::lseek(m_fd, here, SEEK_SET);
    return end < 0 ? 0 : end;
}

void InputFile::Seek(std::int64_t position)
{
    if (::lseek(m_fd, position, SEEK_SET) < 0)
        throw StreamReadError();
}

std::size_t InputFile::Read(char* buffer, std::size_t count)
{
    return ReadFrom(m_fd, nullptr, buffer, count);
}

void InputFile::ReadExact(char* buffer, std::size_t count)
{
    if (Read(buffer, count) != count)
        throw StreamReadError();
}

std::size_t InputFile::ReadAt(std::int64_t offset, char* buffer, std::size_t count) const
{
    return ReadFrom(m_fd, &offset, buffer, count);
}

// ---- OutputFile

OutputFile::OutputFile(const fs::path& requested) : m_target(requested)
{
    struct stat st {
    };
    bool exists = ::lstat(requested.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        // Write through a symbolic link to the file it names, as an ordinary write would.
        std::error_code ec;
        const fs::path resolved = fs::weakly_canonical(requested, ec);
        if (!ec)
            m_target = resolved;
        exists = ::stat(m_target.c_str(), &st) == 0;
    }
    if (exists && S_ISDIR(st.st_mode))
        throw FileCreateError(requested, EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (m_fd < 0)
            throw FileCreateError(requested, errno);
        return;
    }
    // A file without any write permission is read-only, also to an administrator.
    if (exists && (st.st_mode & 0222) == 0)
        throw FileCreateError(requested, EACCES);
    if (exists && ::access(m_target.c_str(), W_OK) != 0)
        throw FileCreateError(requested, errno);

    const fs::path folder = FolderOf(m_target);
    const long nameMax = NameMax(folder);
    if (nameMax > 0 && m_target.filename().native().size() > static_cast<std::size_t>(nameMax))
        throw FileCreateError(requested, ENAMETOOLONG);

    // A new file gets the mode an ordinary create would give it, through the umask; a replaced one keeps its
    // own.
    m_fd = CreateTemporary(folder, O_WRONLY, exists ? 0600 : 0666, m_temporary);
    if (m_fd < 0)
        throw FileCreateError(requested, errno);
    if (exists) {
        ::fchmod(m_fd, st.st_mode & 07777);
        if (::fchown(m_fd, st.st_uid, st.st_gid) != 0) {
            // Keeping the owner needs privileges; the file then belongs to whoever saves it.
        }
    }
}

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

void OutputFile::Write(const char* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(m_fd, data, std::min(count, kBlock));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_failed = true;
            throw StreamWriteError();
        }
        data += n;
        count -= static_cast<std::size_t>(n);
    }
}

void OutputFile::Finish()
{
    if (m_failed)
        throw StreamWriteError();
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        m_failed = true;
        throw StreamWriteError();
    }
}

void OutputFile::Commit()
{
    Finish();
    if (m_temporary.empty())
        return;
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        throw FileCreateError(m_target, errno);
    m_temporary.clear();
}

// ---- Copies

namespace
{

// Copies exactly `count` bytes from `*offset` (advanced) of `inFd`, or from its position when `offset` is
// null, to the output's end.
void CopyFromDescriptor(int inFd, std::int64_t* offset, OutputFile& output, std::int64_t count,
                        Progress* progress)
{
    // The kernel copies without a trip through user memory where both files allow it; in steps that let
    // progress be told and a cancel be heard.
    bool kernelCopy = true;
    while (count > 0 && kernelCopy) {
        const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(count, kCopyStep));
        off_t position = offset ? *offset : 0;
        const ssize_t n =
            ::copy_file_range(inFd, offset ? &position : nullptr, output.Descriptor(), nullptr, chunk, 0);
        if (n > 0) {
            count -= n;
            if (offset)
                *offset += n;
            if (progress)
                progress->Add(n);
        } else if (n == 0) {
            throw StreamReadError();
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                   errno == EBADF || errno == ETXTBSY || errno == EPERM) {
            kernelCopy = false;
        } else if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) {
            throw StreamWriteError();
        } else {
            throw StreamReadError();
        }
    }
    if (count <= 0)
        return;
    const auto block = static_cast<std::size_t>(std::min<std::int64_t>(count, kBlock));
    const auto buffer = std::make_unique_for_overwrite<char[]>(block);
    while (count > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(count, block));
        if (ReadFrom(inFd, offset, buffer.get(), want) != want)
            throw StreamReadError();
        output.Write(buffer.get(), want);
        count -= static_cast<std::int64_t>(want);
        if (progress)
            progress->Add(static_cast<std::int64_t>(want));
    }
}

} // namespace

void CopyBytes(InputFile& input, OutputFile& output, std::int64_t count, Progress* progress)
{
    CopyFromDescriptor(input.Descriptor(), nullptr, output, count, progress);
}

void CopyBytesAt(const InputFile& input, std::int64_t offset, OutputFile& output, std::int64_t count,
                 Progress* progress)
{
    CopyFromDescriptor(input.Descriptor(), &offset, output, count, progress);
}

// ---- ScratchFile

ScratchFile::ScratchFile()
{
    const fs::path folder = fs::temp_directory_path();
    // Nameless from the start where the file system allows it, so that nothing outlives a crash.
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        fs::path name;
        m_fd = CreateTemporary(folder, O_RDWR, 0600, name);
        if (m_fd < 0)
            throw FileCreateError(folder, errno);
        ::unlink(name.c_str());
    }
}

ScratchFile::~ScratchFile()
{
    ::close(m_fd);
}

void ScratchFile::Append(const char* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::pwrite(m_fd, data, std::min(count, kBlock), m_size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw StreamWriteError();
        data += n;
        count -= static_cast<std::size_t>(n);
        m_size += n;
    }
}

void ScratchFile::Truncate(std::int64_t size)
{
    if (::ftruncate(m_fd, size) != 0)
        throw StreamWriteError();
    m_size = size;
}

void ScratchFile::CopyTo(OutputFile& output, std::int64_t count, Progress* progress) const
{
    std::int64_t offset = 0;
    CopyFromDescriptor(m_fd, &offset, output, count, progress);
}

} // namespace brasvel::platform
