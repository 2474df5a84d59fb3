/*
 * Writes program output to a file on Windows, either straight into a device or already opened
 * handle, or into a temporary file that replaces the target only when committed. For a normal
 * target, the constructor checks the target and creates the temporary file, Write appends to it,
 * and Finish closes it. Commit then puts it in place with ReplaceFileW, falling back to
 * MoveFileExW; MoveTo moves it elsewhere instead. A failed write sticks: every later Write, Finish
 * or Commit throws. Spool keeps one hidden delete-on-close scratch file, wrapped in a direct
 * OutputFile, whose ranges can be copied into other outputs. CreateStagingFolder makes a randomly
 * named hidden folder beside a file.
 */
#include "platform/file.h"

#include "platform/fileerror.h"
#include "platform/windowsfile.h"

#include <algorithm>
#include <memory>
#include <random>

namespace brasvel::platform
{
namespace fs = std::filesystem;
using namespace detail;

namespace
{

// Turns a Windows error code into a FileCreateError for the path the caller asked for; it never
// returns.
[[noreturn]] void Refuse(const fs::path& requested, DWORD error)
{
    throw FileCreateError(requested, static_cast<int>(error));
}

// The longest name the target's folder takes, asked of the file system of the temporary file.
bool NameFits(HANDLE temporary, const std::wstring& target)
{
    // If the volume cannot be asked, or reports 0, the check is skipped and the name counts as
    // fitting.
    DWORD longest = 0;
    if (!::GetVolumeInformationByHandleW(temporary, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0) ||
        longest == 0)
        return true;
    // Only the last component is measured: for C:\out\report.txt the last backslash is at 6, so 17
    // - 7 = 10 characters are compared.
    const std::size_t separator = target.find_last_of(L'\\');
    return target.size() - (separator == std::wstring::npos ? 0 : separator + 1) <= longest;
}

// 0, or why the existing file cannot be replaced now.
DWORD ReplaceableError(const std::wstring& target)
{
    // Asking for write and delete access while sharing everything fails only if another handle
    // refuses that sharing or the user lacks the right. OPEN_EXISTING creates nothing, and the
    // handle is closed at once.
    const HANDLE probe = ::CreateFileW(target.c_str(), GENERIC_WRITE | DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    ::CloseHandle(probe);
    return 0;
}

// 0, or why the target cannot be replaced: a folder, a read-only file, one in use.
DWORD TargetError(const std::wstring& target, bool& existed)
{
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (!existed)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : ::GetLastError();
    // What the system says when a folder or a read-only file is opened for writing.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
        return ERROR_ACCESS_DENIED;
    return ReplaceableError(target);
}

// Throws for a target that cannot be replaced now: a folder, a read-only file, one that another program holds
// open without sharing or that the user may not write. Tells whether it exists.
void CheckWritable(const fs::path& requested, const std::wstring& target, bool& existed)
{
    // Same tests as TargetError, but it throws, so a bad target is reported before anything is
    // written.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    existed = attributes != INVALID_FILE_ATTRIBUTES;
    if (!existed && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        Refuse(requested, ::GetLastError());
    // What the system says when a folder or a read-only file is opened for writing.
    if (existed && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        Refuse(requested, ERROR_ACCESS_DENIED);
    if (existed)
        if (const DWORD error = ReplaceableError(target))
            Refuse(requested, error);
}

// Puts the finished temporary file in place of the target.
void ReplaceTarget(const std::wstring& temporary, const std::wstring& target, const fs::path& requested)
{
    bool existed = false;
    // Asked again: a program may have taken the file since. A failed ReplaceFileW can leave a file of its
    // own behind (Wine's does).
    if (const DWORD error = TargetError(target, existed))
        Refuse(requested, error);
    if (existed) {
        // ReplaceFileW keeps the replaced file's permissions and creation time, and on Windows its
        // attributes; these are set here too, for the fallback and for Wine.
        constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        const DWORD attributes = ::GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKept))
            ::SetFileAttributesW(temporary.c_str(), attributes & kKept);
    }
    // ReplaceFileW is tried only on an existing target. For a new target, or when it fails,
    // MoveFileExW moves the temporary file over the target and flushes before returning.
    const bool replaced =
        existed &&
        ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr);
    if (!replaced &&
        !::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Refuse(requested, ::GetLastError());
}

} // namespace

OutputFile::OutputFile(const fs::path& requested, const fs::path& temporaryFolder)
    : m_requested(requested), m_target(SystemPath(requested))
{
    m_fd = INVALID_HANDLE_VALUE;
    // An empty result means SystemPath failed; its error is still in GetLastError.
    if (m_target.empty())
        Refuse(requested, ::GetLastError());
    // Devices cannot be replaced by renaming, so they are opened and written in place.
    if (IsDevicePath(m_target)) {
        m_direct = true;
        m_fd = ::CreateFileW(m_target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        if (m_fd == INVALID_HANDLE_VALUE)
            Refuse(requested, ::GetLastError());
        return;
    }

    CheckWritable(requested, m_target, m_existed);

    // By default the temporary file sits in the target's own folder, because MoveFileExW without
    // MOVEFILE_COPY_ALLOWED cannot move across volumes.
    const std::wstring folder = temporaryFolder.empty() ? FolderOf(m_target) : SystemPath(temporaryFolder);
    m_fd = CreateTemporary(folder, L".brasvel-", GENERIC_WRITE | DELETE, FILE_ATTRIBUTE_NORMAL, m_temporary);
    if (m_fd == INVALID_HANDLE_VALUE) {
        m_temporary.clear();
        Refuse(requested, ::GetLastError());
    }
    // The destructor does not run when a constructor throws, so the temporary file is closed and
    // deleted here by hand.
    if (!NameFits(m_fd, m_target)) {
        ::CloseHandle(m_fd);
        ::DeleteFileW(m_temporary.c_str());
        Refuse(requested, ERROR_FILENAME_EXCED_RANGE);
    }
}

// Wraps a handle that is already open. Being direct, Finish leaves it open and there is no
// temporary file to delete.
OutputFile::OutputFile(NativeFile file, const fs::path& name) : m_requested(name), m_fd(file), m_direct(true)
{
}

OutputFile::~OutputFile()
{
    if (m_fd != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_fd);
    // m_temporary is cleared after Commit or MoveTo, so only an unplaced temporary file is
    // deleted.
    if (!m_temporary.empty())
        ::DeleteFileW(m_temporary.c_str());
}

void OutputFile::Write(const char* data, std::size_t count)
{
    // Once m_failed is set, every later write throws too, and Finish refuses to complete a partial
    // file.
    if (m_failed || WriteAll(m_fd, data, count, -1, true) != 0) {
        m_failed = true;
        throw StreamWriteError();
    }
}

void OutputFile::Close()
{
    const HANDLE file = m_fd;
    // The member is cleared before closing, so a failing close is never retried by Close or the
    // destructor.
    m_fd = INVALID_HANDLE_VALUE;
    if (file != INVALID_HANDLE_VALUE && !::CloseHandle(file)) {
        m_failed = true;
        throw StreamWriteError();
    }
}

// Repeated calls do nothing. A temporary file's handle is closed here so the file can be renamed;
// a direct handle stays open until Commit.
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

bool OutputFile::Detachable() const
{
    // True only for a finished, unfailed temporary file that has not yet been moved or committed.
    return !m_direct && m_finished && !m_failed && !m_temporary.empty();
}

NativeFile OutputFile::TakeUnnamed()
{
    // Every temporary file has a name here.
    return kNoFile;
}

void OutputFile::MoveTo(const fs::path& to)
{
    // Flags 0 do not replace an existing destination, so that case fails. The temporary file is
    // then kept for the destructor to delete.
    if (!::MoveFileExW(m_temporary.c_str(), SystemPath(to).c_str(), 0)) {
        m_failed = true;
        throw StreamWriteError();
    }
    m_temporary.clear();
}

fs::path OutputFile::ContentPath() const
{
    // Direct outputs have no separate content file.
    return m_direct ? fs::path() : fs::path(m_temporary);
}

// Finishes, then asks again whether the target can still be replaced, without touching it.
void OutputFile::Reserve()
{
    Finish();
    bool existed = false;
    if (!m_direct)
        if (const DWORD error = TargetError(m_target, existed))
            Refuse(m_requested, error);
}

bool OutputFile::CommitsInPlace() const
{
    return false;
}

void OutputFile::Commit()
{
    Finish();
    if (m_direct) {
        Close();
        return;
    }
    ReplaceTarget(m_temporary, m_target, m_requested);
    m_temporary.clear();
}

// Throws if the target cannot be replaced now; otherwise tells whether it exists.
bool CheckStaged(const fs::path& target)
{
    bool existed = false;
    if (const DWORD error = TargetError(SystemPath(target), existed))
        Refuse(target, error);
    return existed;
}

std::int64_t StagedSize(NativeFile staged)
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(staged, &size))
        throw StreamReadError();
    return size.QuadPart;
}

std::size_t ReadStaged(NativeFile staged, std::int64_t offset, char* buffer, std::size_t count)
{
    return detail::ReadAt(staged, offset, buffer, count);
}

// The staged content is found by its name; the unnamed handle is never used here.
void CommitStaged(NativeFile /*unnamed*/, const fs::path& named, const fs::path& target)
{
    ReplaceTarget(SystemPath(named), SystemPath(target), target);
}

std::size_t DescriptorsForStaging()
{
    return 0;
}

// ---- Spool

Spool::Spool(const fs::path& folder) : m_folder(folder)
{
    // Delete-on-close lets the system remove the spool once its handle closes, so the returned
    // name is not kept.
    std::wstring name;
    const HANDLE file =
        CreateTemporary(SystemPath(folder), L".brasvel-", GENERIC_READ | GENERIC_WRITE | DELETE,
                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, name);
    if (file == INVALID_HANDLE_VALUE)
        Refuse(folder, ::GetLastError());
    m_writer.reset(new OutputFile(file, folder));
}

Spool::~Spool() = default;

// Device targets are not spooled. For any other target, its state and name length are checked now,
// so errors appear before spooling starts.
bool Spool::Takes(const fs::path& target) const
{
    const std::wstring name = SystemPath(target);
    if (name.empty())
        Refuse(target, ::GetLastError());
    if (IsDevicePath(name))
        return false;
    bool existed = false;
    CheckWritable(target, name, existed);
    if (!NameFits(m_writer->m_fd, name))
        Refuse(target, ERROR_FILENAME_EXCED_RANGE);
    return true;
}

OutputFile& Spool::Writer(const fs::path& target)
{
    // Every target is written into the same spool file; only the requested name is switched.
    m_writer->m_requested = target;
    return *m_writer;
}

std::int64_t Spool::End() const
{
    return StagedSize(m_writer->m_fd);
}

std::size_t Spool::ReadAt(std::int64_t offset, char* buffer, std::size_t count) const
{
    return detail::ReadAt(m_writer->m_fd, offset, buffer, count);
}

void Spool::CopyTo(std::int64_t offset, std::int64_t count, OutputFile& output) const
{
    if (count <= 0)
        return;
    // The buffer is no larger than needed: copying 10 bytes allocates 10, not kBlock.
    const auto block =
        static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(kBlock)));
    const auto buffer = std::make_unique_for_overwrite<char[]>(block);
    while (count > 0) {
        const auto want =
            static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(block)));
        // A short read, such as a range past End, throws. Bytes go straight to the output's
        // handle, so the output's m_failed is not set here.
        if (detail::ReadAt(m_writer->m_fd, offset, buffer.get(), want) != want)
            throw StreamReadError();
        if (WriteAll(output.m_fd, buffer.get(), want) != 0)
            throw StreamWriteError();
        offset += static_cast<std::int64_t>(want);
        count -= static_cast<std::int64_t>(want);
    }
}

void Spool::Truncate(std::int64_t size)
{
    // Sets the spool's end of file to size, dropping any bytes past it.
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    ::SetFileInformationByHandle(m_writer->m_fd, FileEndOfFileInfo, &end, sizeof end);
}

std::int64_t Spool::RoomFor(std::int64_t size) const
{
    // Each file has a record of its own in the volume's table of files; NTFS's clusters are 4 KiB on volumes
    // up to 16 TiB.
    constexpr std::int64_t kRecord = 1024;
    // Rounds up to whole blocks and adds a record: with m_block 4096, 5000 bytes gives 2 × 4096 +
    // 1024 = 9216, and 0 bytes gives 1024. m_block must not be zero.
    return (size + m_block - 1) / m_block * m_block + kRecord;
}

void Spool::CheckRoom(std::int64_t bytes, std::int64_t /*files*/, const fs::path& target) const
{
    // What the caller may use, its quota counted.
    ULARGE_INTEGER available{};
    // Skipped for zero bytes; if the free space cannot be read, the check passes. The files count
    // is not used.
    if (bytes > 0 && ::GetDiskFreeSpaceExW(SystemPath(m_folder).c_str(), &available, nullptr, nullptr) &&
        available.QuadPart < static_cast<std::uint64_t>(bytes))
        Refuse(target, ERROR_DISK_FULL);
}

fs::path CreateStagingFolder(const fs::path& besideFile)
{
    static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // One generator per thread, seeded from random_device mixed with the process id.
    thread_local std::mt19937_64 random{std::random_device{}() ^ ::GetCurrentProcessId()};
    const std::wstring folder = FolderOf(SystemPath(besideFile));
    DWORD error = ERROR_ALREADY_EXISTS;
    // Only a name clash leads to another try, up to 100 times; any other error stops the loop and
    // is thrown.
    for (int attempt = 0; attempt < 100 && error == ERROR_ALREADY_EXISTS; ++attempt) {
        std::wstring name = folder;
        if (!name.ends_with(L'\\'))
            name += L'\\';
        name += L"." + besideFile.filename().wstring() + L".brasvel-";
        for (int i = 0; i < 6; ++i)
            name += kLetters[random() % (std::size(kLetters) - 1)];
        if (::CreateDirectoryW(name.c_str(), nullptr)) {
            ::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_HIDDEN);
            return fs::path(name);
        }
        error = ::GetLastError();
    }
    Refuse(besideFile, error);
}

} // namespace brasvel::platform
