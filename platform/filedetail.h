#pragma once
// Helpers shared by the file services' sources; not for use outside platform/.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace brasvel::platform::detail
{

constexpr std::size_t kBlock = std::size_t{4} << 20;

// Tries fresh names "<prefix>XXXXXX" in the folder until `use` takes one: `use` returns 0, or an errno value
// (EEXIST asks for another name). The name taken goes to `name`; returns 0 or the errno of the last try.
int WithNewName(const std::filesystem::path& folder, std::string_view prefix,
                const std::function<int(const std::filesystem::path&)>& use, std::filesystem::path& name);

// Creates a new file ".brasvel-XXXXXX" in the folder, opened with `access` (O_WRONLY, O_RDWR) and `mode`
// (less the umask); its name goes to `name`. -1 with errno on failure.
int CreateTemporary(const std::filesystem::path& folder, int access, mode_t mode,
                    std::filesystem::path& name);

// A new file without a name in the folder (O_TMPFILE), opened for reading and writing, that LinkDescriptor
// can name later. -1 with errno where the file system or the system refuses.
int CreateUnnamed(const std::filesystem::path& folder, mode_t mode);

// Gives the file of a CreateUnnamed descriptor the name `name`, which must not exist. 0 or an errno value.
int LinkDescriptor(int fd, const std::filesystem::path& name);

// Reads up to `count` bytes, fewer only at the end; from `*offset` (advanced) when given, else from the
// file's position. With `cancellable`, a read that a cancel interrupted ends the work (OperationCancelled);
// otherwise it is tried again. Throws StreamReadError.
std::size_t ReadFrom(int fd, std::int64_t* offset, char* buffer, std::size_t count, bool cancellable = false);

// Writes all bytes at `offset`. 0 or an errno value.
int WriteAllAt(int fd, const char* data, std::size_t count, std::int64_t offset);

std::filesystem::path FolderOf(const std::filesystem::path& path);

} // namespace brasvel::platform::detail
