/*
 * Finds where a save really lands and carries the replaced file's metadata over to its
 * replacement. FollowLinks walks a chain of symbolic links with lstat and read_symlink, checks
 * each hop with MayFollow, and stops at the first path that is no link, whether it exists or not.
 * KeepOwnerAndMode and then KeepExtendedAttributes work on the new file's open descriptor;
 * whatever the user may not set stays behind without an error.
 */
#include "platform/savetarget.h"

#include "platform/filedetail.h"
#include "platform/fileerror.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace brasvel::platform::detail
{
namespace fs = std::filesystem;

namespace
{

constexpr int kMaxLinks = 40; // the kernel's own limit

// A folder that is sticky and writable by others counts as shared. There a link is followed only
// when it belongs to the effective user or to the folder's owner. Example: in a 01777 folder owned
// by root, a link owned by another ordinary user is refused.
bool MayFollow(const struct stat& link, const fs::path& folder)
{
    struct stat dir {
    };
    if (::stat(folder.c_str(), &dir) != 0)
        return true; // the write itself will report the folder
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == dir.st_uid;
}

} // namespace

fs::path FollowLinks(const fs::path& requested)
{
    fs::path path = requested;
    // hops counts the links already followed. The check comes after the lstat, so a chain of
    // exactly kMaxLinks links still resolves, and only one more link throws ELOOP.
    for (int hops = 0;; ++hops) {
        struct stat link {
        };
        // A path that lstat cannot see, such as a target not yet created, or one that is no link
        // ends the walk: that is where the write goes.
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return path;
        if (hops == kMaxLinks)
            throw FileCreateError(requested, ELOOP);
        const fs::path folder = FolderOf(path);
        if (!MayFollow(link, folder))
            throw FileCreateError(requested, EACCES);
        std::error_code ec;
        const fs::path to = fs::read_symlink(path, ec);
        if (ec)
            throw FileCreateError(requested, ec.value());
        // A relative target is taken from the link's own folder, not from the working directory.
        // Example: /a/l pointing to b/c gives /a/b/c.
        path = to.is_absolute() ? to : folder / to;
    }
}

void KeepOwnerAndMode(int fd, const struct stat& replaced)
{
    // Changing owner and group together needs privileges. The fallback passes uid -1, which keeps
    // the owner and changes only the group, and that works for a member of the group.
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
        // Not a member of the group either: the file gets the user's own.
    }
    struct stat now {
    };
    mode_t mode = replaced.st_mode & 07777;
    // Set-id bits are dropped unless the new file really has the replaced file's owner. They are
    // also dropped when fstat fails.
    if (::fstat(fd, &now) != 0 || now.st_uid != replaced.st_uid)
        mode &= ~mode_t{S_ISUID | S_ISGID};
    // After the owner: changing the owner clears set-id bits.
    ::fchmod(fd, mode);
}

void KeepExtendedAttributes(int fd, const fs::path& replaced)
{
    // The call with a null buffer gives the byte length of the name list. Zero or an error means
    // there is nothing to copy.
    ssize_t size = ::listxattr(replaced.c_str(), nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(static_cast<std::size_t>(size));
    size = ::listxattr(replaced.c_str(), names.data(), names.size());
    std::vector<char> value;
    // The list holds names packed end to end, each ended by NUL, so each step skips one name and
    // its terminator.
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        // Each value is sized by a getxattr with a null buffer and then read. A name that can no
        // longer be read is skipped.
        ssize_t length = ::getxattr(replaced.c_str(), name, nullptr, 0);
        if (length < 0)
            continue;
        value.resize(static_cast<std::size_t>(length));
        length = ::getxattr(replaced.c_str(), name, value.data(), value.size());
        // One the user may not set is left behind, as cp -a leaves it.
        if (length >= 0)
            ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(length), 0);
    }
}

} // namespace brasvel::platform::detail
