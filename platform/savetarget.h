#pragma once
// Where a save really goes, and what a replacing file keeps of the one it replaces. Used by OutputFile.

#include <sys/stat.h>

#include <filesystem>

namespace brasvel::platform::detail
{

// Follows symbolic links at the end of `requested` (each relative to its own folder), also to a target that
// does not exist yet, as an ordinary write through the link would. In a sticky folder that others may write
// (/tmp), a link is followed only when it belongs to the user or to the folder's owner, as the kernel's
// protected_symlinks rule has it: otherwise anyone could plant a link there that redirects the save.
// Throws FileCreateError (naming `requested`).
std::filesystem::path FollowLinks(const std::filesystem::path& requested);

// Gives the new file `fd` the owner, group and mode of the replaced file as far as the user may: the owner
// needs privileges, the group only membership. Set-id bits stay only while the owner does.
void KeepOwnerAndMode(int fd, const struct stat& replaced);

// Gives the new file `fd` the extended attributes of the replaced file, ACLs (system.posix_acl_*) among them,
// as `cp -a` does: each that the user may set; the others (security.*, trusted.* without privileges, or a
// file system that takes none) stay behind. After KeepOwnerAndMode, which an ACL refines.
void KeepExtendedAttributes(int fd, const std::filesystem::path& replaced);

} // namespace brasvel::platform::detail
