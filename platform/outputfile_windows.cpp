#include "platform/file.h"

#include "platform/fileerror.h"
#include "platform/windowsfile.h"

namespace brasvel::platform
{
namespace fs = std::filesystem;
using namespace detail;

namespace
{

[[noreturn]] void Refuse(const fs::path& requested, DWORD error)
{
    throw FileCreateError(requested, static_cast<int>(error));
}

// The longest name the target's folder takes, asked of the file system of the temporary file.
bool NameFits(HANDLE temporary, const std::wstring& target)
{
    DWORD longest = 0;
    if (!::GetVolumeInformationByHandleW(temporary, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0) ||
        longest == 0)
        return true;
    const std::size_t separator = target.find_last_of(L'\\');
    return target.size() - (separator == std::wstring::npos ? 0 : separator + 1) <= longest;
}

// 0, or why the existing file cannot be replaced now.
DWORD ReplaceableError(const std::wstring& target)
{
    const HANDLE probe = ::CreateFileW(target.c_str(), GENERIC_WRITE | DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    ::CloseHandle(probe);
    return 0;
}

} // namespace

OutputFile::OutputFile(const fs::path& requested) : m_requested(requested), m_target(SystemPath(requested))
{
    m_fd = INVALID_HANDLE_VALUE;
    if (m_target.empty())
        Refuse(requested, ::GetLastError());
    if (IsDevicePath(m_target)) {
        m_direct = true;
        m_fd = ::CreateFileW(m_target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        if (m_fd == INVALID_HANDLE_VALUE)
            Refuse(requested, ::GetLastError());
        return;
    }

    const DWORD attributes = ::GetFileAttributesW(m_target.c_str());
    m_existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (!m_existed && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        Refuse(requested, ::GetLastError());
    // What the system says when a folder or a read-only file is opened for writing.
    if (m_existed && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        Refuse(requested, ERROR_ACCESS_DENIED);
    // A file that another program holds open without sharing, or that the user may not write, fails here,
    // before anything is written.
    if (m_existed)
        if (const DWORD error = ReplaceableError(m_target))
            Refuse(requested, error);

    m_fd = CreateTemporary(FolderOf(m_target), L".brasvel-", GENERIC_WRITE | DELETE, FILE_ATTRIBUTE_NORMAL,
                           m_temporary);
    if (m_fd == INVALID_HANDLE_VALUE) {
        m_temporary.clear();
        Refuse(requested, ::GetLastError());
    }
    if (!NameFits(m_fd, m_target)) {
        ::CloseHandle(m_fd);
        ::DeleteFileW(m_temporary.c_str());
        Refuse(requested, ERROR_FILENAME_EXCED_RANGE);
    }
}

OutputFile::~OutputFile()
{
    if (m_fd != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_fd);
    if (!m_temporary.empty())
        ::DeleteFileW(m_temporary.c_str());
}

void OutputFile::Write(const char* data, std::size_t count)
{
    if (m_failed || WriteAll(m_fd, data, count) != 0) {
        m_failed = true;
        throw StreamWriteError();
    }
}

void OutputFile::Close()
{
    const HANDLE file = m_fd;
    m_fd = INVALID_HANDLE_VALUE;
    if (file != INVALID_HANDLE_VALUE && !::CloseHandle(file)) {
        m_failed = true;
        throw StreamWriteError();
    }
}

void OutputFile::Finish()
{
    if (m_failed)
        throw StreamWriteError();
    if (m_finished)
        return;
    m_finished = true;
    if (!m_direct)
        Close();
}

void OutputFile::Park()
{
    // The temporary file has a name from the start: finished, it holds no handle.
    Finish();
}

void OutputFile::Commit()
{
    Finish();
    if (m_direct) {
        Close();
        return;
    }
    if (m_existed) {
        // Asked again: a program may have taken the file since. A failed ReplaceFileW can leave a file of
        // its own behind (Wine's does).
        if (const DWORD error = ReplaceableError(m_target))
            Refuse(m_requested, error);
        // ReplaceFileW keeps the replaced file's permissions and creation time, and on Windows its
        // attributes; these are set here too, for the fallback and for Wine.
        constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        const DWORD attributes = ::GetFileAttributesW(m_target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKept))
            ::SetFileAttributesW(m_temporary.c_str(), attributes & kKept);
    }
    const bool replaced =
        m_existed &&
        ::ReplaceFileW(m_target.c_str(), m_temporary.c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr);
    if (!replaced && !::MoveFileExW(m_temporary.c_str(), m_target.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Refuse(m_requested, ::GetLastError());
    m_temporary.clear();
}

} // namespace brasvel::platform
