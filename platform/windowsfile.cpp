/*
 * Windows helpers for the file services. They turn a path into its long-path system name, create a
 * uniquely named file in a folder, and read or write at an offset in chunks of at most kBlock
 * bytes. ReadAt and WriteAll retry a call that a cancel broke off; when cancellable, they first
 * let StopIfInterruptCancels end the work.
 */
#include "platform/windowsfile.h"

#include "platform/fileerror.h"

#include <algorithm>
#include <random>

namespace brasvel::platform::detail
{

std::wstring SystemPath(const std::filesystem::path& path)
{
    const std::wstring& given = path.native();
    // A path that already has the prefix, or an empty one, is handed back as given.
    if (given.starts_with(L"\\\\?\\") || given.empty())
        return given;
    // The first call, with no buffer, gives the size needed including the terminator. The second
    // gives the length without it, so a length not below size means the buffer did not hold the
    // name.
    const DWORD size = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return {};
    full.resize(length);
    if (IsDevicePath(full))
        return full;
    // A UNC path \\server\share becomes \\?\UNC\server\share: the prefix takes the place of the
    // two leading backslashes.
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool IsDevicePath(std::wstring_view systemPath)
{
    return systemPath.starts_with(L"\\\\.\\");
}

std::wstring FolderOf(std::wstring_view systemPath)
{
    // Cuts at the last separator of either kind; with none, the folder is empty. Example:
    // \\?\C:\a\b.txt gives \\?\C:\a.
    const std::size_t separator = systemPath.find_last_of(L"\\/");
    return std::wstring(systemPath.substr(0, separator == std::wstring_view::npos ? 0 : separator));
}

HANDLE CreateTemporary(const std::wstring& folder, std::wstring_view prefix, DWORD access, DWORD flags,
                       std::wstring& name)
{
    static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Each thread has its own generator, so concurrent callers share no state; the process id in
    // the seed keeps processes apart.
    thread_local std::mt19937_64 random{std::random_device{}() ^ ::GetCurrentProcessId()};
    // Up to 100 names are tried. Only a clash with an existing file moves on to the next name; any
    // other failure returns at once with its error in GetLastError.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder;
        // A "\\?\" name is taken as it is: one separator only.
        if (!name.ends_with(L'\\'))
            name += L'\\';
        name += prefix;
        for (int i = 0; i < 6; ++i)
            name += kLetters[random() % (std::size(kLetters) - 1)];
        // Others may read it, and nobody may pull it away under the writer.
        const HANDLE file =
            ::CreateFileW(name.c_str(), access, FILE_SHARE_READ, nullptr, CREATE_NEW, flags, nullptr);
        if (file != INVALID_HANDLE_VALUE ||
            (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS))
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

std::size_t ReadAt(HANDLE file, std::int64_t offset, char* buffer, std::size_t count, bool cancellable)
{
    std::size_t done = 0;
    while (done < count) {
        OVERLAPPED at{};
        // The 64-bit offset is split into the two 32-bit halves that OVERLAPPED takes, which makes
        // each read positional and independent of the handle's file pointer.
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        const auto want = static_cast<DWORD>(std::min(count - done, kBlock));
        if (!::ReadFile(file, buffer + done, want, &got, &at)) {
            const DWORD error = ::GetLastError();
            // End of file or a closed pipe ends the read early, with what was got so far.
            if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE)
                break;
            if (error == ERROR_OPERATION_ABORTED) {
                if (cancellable)
                    StopIfInterruptCancels();
                continue;
            }
            throw StreamReadError();
        }
        // A successful read of zero bytes is also the end.
        if (got == 0)
            break;
        done += got;
        offset += got;
    }
    return done;
}

DWORD WriteAll(HANDLE file, const char* data, std::size_t count, std::int64_t offset, bool cancellable)
{
    while (count > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD written = 0;
        if (!::WriteFile(file, data, static_cast<DWORD>(std::min(count, kBlock)), &written,
                         offset < 0 ? nullptr : &at)) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_OPERATION_ABORTED)
                return error;
            if (cancellable)
                StopIfInterruptCancels();
            continue;
        }
        // A write that succeeds but takes nothing would loop forever, so it is reported as a full
        // disk.
        if (written == 0)
            return ERROR_DISK_FULL;
        data += written;
        count -= written;
        if (offset >= 0)
            offset += written;
    }
    return 0;
}

} // namespace brasvel::platform::detail
