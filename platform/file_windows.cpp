/*
 * Windows versions of InputFile, the byte copies and ScratchFile. InputFile keeps its own position
 * and hands every read an explicit offset through detail::ReadAt, so Read and ReadExact advance
 * that position while ReadAt leaves it alone. CopyBytes pulls its blocks through ReadExact and so
 * moves the input's position. CopyBytesAt and ScratchFile::CopyTo go through CopyFromHandle
 * instead, which advances only a local offset. ScratchFile tracks its own size, passes it to
 * WriteAll on each append, and reads back from offset 0 when copied out.
 */
#include "platform/file.h"

#include "platform/blockcopy.h"
#include "platform/fileerror.h"
#include "platform/windowsfile.h"

#include <algorithm>
#include <memory>

namespace brasvel::platform
{
namespace fs = std::filesystem;
using namespace detail;

// ---- InputFile

InputFile::InputFile(const fs::path& path)
{
    const std::wstring name = SystemPath(path);
    // SystemPath gives an empty name when it cannot convert the path; the error reported is
    // whatever GetLastError then holds.
    if (name.empty())
        throw FileOpenError(path, static_cast<int>(::GetLastError()));
    // Sharing read, write and delete lets other processes go on reading, writing, renaming or
    // deleting the file while it stays open here.
    m_fd = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_fd == INVALID_HANDLE_VALUE)
        throw FileOpenError(path, static_cast<int>(::GetLastError()));
    // Opening a folder fails as it does for writing: access is denied.
    BY_HANDLE_FILE_INFORMATION info{};
    // When GetFileInformationByHandle fails, the handle is kept and reading goes on; only known
    // folder information leads to the refusal.
    if (::GetFileInformationByHandle(m_fd, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(m_fd);
        throw FileOpenError(path, ERROR_ACCESS_DENIED);
    }
}

std::unique_ptr<InputFile> InputFile::StandardInput()
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    // A duplicate gives the object a handle of its own to close, so its destructor leaves the
    // process's standard input open.
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), in, ::GetCurrentProcess(), &handle, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        throw FileOpenError(fs::path("-"),
                            in == nullptr ? ERROR_INVALID_HANDLE : static_cast<int>(::GetLastError()));
    // The constructor taking a handle is private, so the object is made with new rather than
    // std::make_unique.
    return std::unique_ptr<InputFile>(new InputFile(handle));
}

InputFile::~InputFile()
{
    ::CloseHandle(m_fd);
}

std::int64_t InputFile::Size() const
{
    LARGE_INTEGER size{};
    // A pipe or console has no size, so anything but a disk file reports 0, as does a failed
    // GetFileSizeEx.
    return ::GetFileType(m_fd) == FILE_TYPE_DISK && ::GetFileSizeEx(m_fd, &size) ? size.QuadPart : 0;
}

void InputFile::Seek(std::int64_t position)
{
    if (position < 0)
        throw StreamReadError();
    m_position = position;
}

std::size_t InputFile::Read(char* buffer, std::size_t count)
{
    const std::size_t got = ReadAt(m_position, buffer, count);
    // The position moves by the bytes actually read, so a short read leaves it at the end of the
    // file.
    m_position += static_cast<std::int64_t>(got);
    return got;
}

void InputFile::ReadExact(char* buffer, std::size_t count)
{
    // A short read throws after the position has already moved: asking 100 bytes with 60 left
    // reads 60, moves by 60, then throws.
    if (Read(buffer, count) != count)
        throw StreamReadError();
}

std::size_t InputFile::ReadAt(std::int64_t offset, char* buffer, std::size_t count) const
{
    return detail::ReadAt(m_fd, offset, buffer, count, true);
}

// ---- Copies

namespace
{

// Copies exactly `count` bytes from `*offset` (advanced) of `input` to the output's end.
void CopyFromHandle(HANDLE input, std::int64_t& offset, OutputFile& output, std::int64_t count,
                    Progress* progress)
{
    detail::CopyInBlocks(
        [&](char* buffer, std::size_t want) {
            // Every block must arrive whole; a short one means the source ended before `count`
            // bytes.
            if (detail::ReadAt(input, offset, buffer, want, true) != want)
                throw StreamReadError();
            offset += static_cast<std::int64_t>(want);
        },
        output, count, progress);
}

} // namespace

void CopyBytes(InputFile& input, OutputFile& output, std::int64_t count, Progress* progress)
{
    detail::CopyInBlocks([&](char* buffer, std::size_t want) { input.ReadExact(buffer, want); }, output,
                         count, progress);
}

void CopyBytesAt(const InputFile& input, std::int64_t offset, OutputFile& output, std::int64_t count,
                 Progress* progress)
{
    // The offset is a copy taken by value, and reading by handle never touches the input's own
    // position.
    CopyFromHandle(input.Descriptor(), offset, output, count, progress);
}

// ---- ScratchFile

ScratchFile::ScratchFile()
{
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    // When the system's temporary folder is unknown, the scratch file goes in the current
    // directory.
    const std::wstring name = SystemPath(ec ? fs::path(L".") : folder);
    std::wstring file;
    // Gone with its handle, whatever way the process ends.
    m_fd = CreateTemporary(name, L"brasvel-", GENERIC_READ | GENERIC_WRITE | DELETE,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, file);
    if (m_fd == INVALID_HANDLE_VALUE)
        throw FileCreateError(folder, static_cast<int>(::GetLastError()));
}

ScratchFile::~ScratchFile()
{
    ::CloseHandle(m_fd);
}

void ScratchFile::Append(const char* data, std::size_t count)
{
    if (WriteAll(m_fd, data, count, m_size, true) != 0)
        throw StreamWriteError();
    // The size grows only after the whole append succeeded, so a failed append leaves it where it
    // was.
    m_size += static_cast<std::int64_t>(count);
}

void ScratchFile::Truncate(std::int64_t size)
{
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    if (!::SetFileInformationByHandle(m_fd, FileEndOfFileInfo, &end, sizeof end))
        throw StreamWriteError();
    // The recorded size follows the new end whether the call shrank or lengthened the file.
    m_size = size;
}

void ScratchFile::CopyTo(OutputFile& output, std::int64_t count, Progress* progress) const
{
    // Copies always start at the front of the scratch file.
    std::int64_t offset = 0;
    CopyFromHandle(m_fd, offset, output, count, progress);
}

} // namespace brasvel::platform
