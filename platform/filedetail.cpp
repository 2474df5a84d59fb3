/*
 * POSIX helpers of the file services: fresh random names, named and nameless temporary files,
 * naming a nameless file through /proc, and read and write loops that retry interrupted and
 * partial calls in blocks of at most kBlock. Errors come back in three ways: CreateTemporary and
 * CreateUnnamed return -1 with errno set, WithNewName, LinkDescriptor and WriteAllAt return an
 * errno value, and ReadFrom throws.
 */
#include "platform/filedetail.h"

#include "platform/fileerror.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>

namespace brasvel::platform::detail
{
namespace fs = std::filesystem;

int WithNewName(const fs::path& folder, std::string_view prefix,
                const std::function<int(const fs::path&)>& use, fs::path& name)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Each thread has its own generator, so no lock is needed; mixing in the process id keeps two
    // processes from drawing the same names.
    thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    int error = EEXIST;
    // At most 100 names are tried; the loop stops at the first result other than EEXIST, so 100
    // collisions return EEXIST.
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        std::string leaf(prefix);
        for (int i = 0; i < 6; ++i)
            leaf += kLetters[random() % (sizeof kLetters - 1)];
        name = folder / leaf;
        error = use(name);
    }
    return error;
}

int CreateTemporary(const fs::path& folder, int access, mode_t mode, fs::path& name)
{
    int fd = -1;
    const int error = WithNewName(
        folder, ".brasvel-",
        [&](const fs::path& candidate) {
            fd = ::open(candidate.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            return fd >= 0 ? 0 : errno;
        },
        name);
    // errno is set as a failed open would set it, including EEXIST after 100 collisions.
    errno = error;
    return error == 0 ? fd : -1;
}

int CreateUnnamed(const fs::path& folder, mode_t mode)
{
    // Naming the file later goes through /proc; without it the file could never be named.
    static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
    if (!procMounted) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

int LinkDescriptor(int fd, const fs::path& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // AT_SYMLINK_FOLLOW makes linkat link the open file the /proc entry points to, not the entry
    // itself; an existing `name` gives EEXIST.
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

std::size_t ReadFrom(int fd, std::int64_t* offset, char* buffer, std::size_t count, bool cancellable)
{
    std::size_t done = 0;
    while (done < count) {
        const std::size_t want = std::min(count - done, kBlock);
        const ssize_t n =
            offset ? ::pread(fd, buffer + done, want, *offset) : ::read(fd, buffer + done, want);
        // An interrupted read may end the work with OperationCancelled when cancellable; otherwise
        // the same block is tried again.
        if (n < 0 && errno == EINTR) {
            if (cancellable)
                StopIfInterruptCancels();
            continue;
        }
        if (n < 0)
            throw StreamReadError();
        // Zero bytes means end of file, so the total so far is returned and a short result is how
        // the end shows.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
        if (offset)
            *offset += n;
    }
    return done;
}

int WriteAllAt(int fd, const char* data, std::size_t count, std::int64_t offset)
{
    while (count > 0) {
        const ssize_t n = ::pwrite(fd, data, std::min(count, kBlock), offset);
        // Unlike ReadFrom, an interrupted write is always retried, with no cancel check.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // A write storing nothing is reported as a full disk so the loop cannot spin.
        if (n == 0)
            return ENOSPC;
        data += n;
        count -= static_cast<std::size_t>(n);
        offset += n;
    }
    return 0;
}

fs::path FolderOf(const fs::path& path)
{
    const fs::path parent = path.parent_path();
    // A bare name has an empty parent, so "a.txt" gives "." while "/x/a.txt" gives "/x".
    return parent.empty() ? fs::path(".") : parent;
}

} // namespace brasvel::platform::detail
