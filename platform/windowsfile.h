#pragma once
// Helpers shared by the Windows file services' sources; not for use outside platform/.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <windows.h>

namespace brasvel::platform::detail
{

constexpr std::size_t kBlock = std::size_t{4} << 20;

// The name the system calls get: the full path, with the "\\?\" prefix that lifts the limit of 260
// characters; a device (NUL, COM1, "\\.\pipe\..."), which that prefix would turn into a plain file name, as
// the system's own full name "\\.\NUL". Empty with the error in GetLastError when the path is no name at all.
std::wstring SystemPath(const std::filesystem::path& path);

bool IsDevicePath(std::wstring_view systemPath);

// The folder part of a full system path.
std::wstring FolderOf(std::wstring_view systemPath);

// Creates a new file "<folder>\<prefix>XXXXXX" with `access` and `flags`; its full name goes to `name`.
// INVALID_HANDLE_VALUE with the error in GetLastError on failure.
HANDLE CreateTemporary(const std::wstring& folder, std::wstring_view prefix, DWORD access, DWORD flags,
                       std::wstring& name);

// Reads up to `count` bytes from `offset`, fewer only at the end. A read that a cancel broke off
// (CancelSynchronousIo, see SetInterruptedCallCheck) ends the work with OperationCancelled when `cancellable`
// and the work is cancelled; otherwise it is tried again. Throws StreamReadError.
std::size_t ReadAt(HANDLE file, std::int64_t offset, char* buffer, std::size_t count,
                   bool cancellable = false);

// Writes all bytes at `offset`, or at the end of what was written when `offset` is negative; a write broken
// off as a read can be. 0 or the system's error code.
DWORD WriteAll(HANDLE file, const char* data, std::size_t count, std::int64_t offset = -1,
               bool cancellable = false);

} // namespace brasvel::platform::detail
