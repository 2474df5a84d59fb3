#include "platform/file.h"

#include "platform/blockcopy.h"
#include "platform/filedetail.h"
#include "platform/fileerror.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace brasvel::platform
{
namespace fs = std::filesystem;
using namespace detail;

namespace
{

constexpr std::int64_t kCopyStep = std::int64_t{16} << 20;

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
    if (S_ISFIFO(st.st_mode) && InterruptsCanCancel()) {
        // A named pipe is read as `cat` reads it: from when its writer opens it. Opened without waiting,
        // a read before the writer came would find the end at once.
        int fd;
        while ((fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
            try {
                StopIfInterruptCancels();
            } catch (...) {
                ::close(m_fd);
                throw;
            }
        }
        const int error = errno;
        ::close(m_fd);
        m_fd = fd;
        if (m_fd < 0)
            throw FileOpenError(path, error);
        return;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
}

std::unique_ptr<InputFile> InputFile::StandardInput()
{
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw FileOpenError(fs::path("-"), errno);
    return std::unique_ptr<InputFile>(new InputFile(fd));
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
    return ReadFrom(m_fd, nullptr, buffer, count, true);
}

void InputFile::ReadExact(char* buffer, std::size_t count)
{
    if (Read(buffer, count) != count)
        throw StreamReadError();
}

std::size_t InputFile::ReadAt(std::int64_t offset, char* buffer, std::size_t count) const
{
    return ReadFrom(m_fd, &offset, buffer, count, true);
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
            StopIfInterruptCancels();
        } else if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                   errno == EBADF || errno == ETXTBSY || errno == EPERM) {
            kernelCopy = false;
        } else if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) {
            // The output's own write meets the same refusal and reports it with the output's name.
            kernelCopy = false;
        } else {
            throw StreamReadError();
        }
    }
    CopyInBlocks(
        [&](char* buffer, std::size_t want) {
            if (ReadFrom(inFd, offset, buffer, want, true) != want)
                throw StreamReadError();
        },
        output, count, progress);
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
        if (n < 0 && errno == EINTR) {
            StopIfInterruptCancels();
            continue;
        }
        if (n <= 0)
            throw StreamWriteError(fs::temp_directory_path(), n < 0 ? errno : ENOSPC);
        data += n;
        count -= static_cast<std::size_t>(n);
        m_size += n;
    }
}

void ScratchFile::Truncate(std::int64_t size)
{
    if (::ftruncate(m_fd, size) != 0)
        throw StreamWriteError(fs::temp_directory_path(), errno);
    m_size = size;
}

void ScratchFile::CopyTo(OutputFile& output, std::int64_t count, Progress* progress) const
{
    std::int64_t offset = 0;
    CopyFromDescriptor(m_fd, &offset, output, count, progress);
}

} // namespace brasvel::platform
