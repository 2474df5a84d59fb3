#pragma once
// File services: reading an existing file, and writing a file safely.

#include "platform/progress.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace brasvel::platform
{

// The system's handle of an open file: a descriptor on POSIX, a HANDLE on Windows.
#ifdef _WIN32
using NativeFile = void*;
#else
using NativeFile = int;
#endif

// An existing file opened for reading; others may go on reading and writing it.
class InputFile
{
public:
    // Throws FileOpenError (a directory counts as not openable).
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::int64_t Size() const;
    void Seek(std::int64_t position);
    // Reads up to `count` bytes, fewer only at the end of the file. Throws StreamReadError on a device error.
    std::size_t Read(char* buffer, std::size_t count);
    // Reads exactly `count` bytes or throws StreamReadError.
    void ReadExact(char* buffer, std::size_t count);
    // Reads up to `count` bytes from `offset` without moving the position; fewer only at the end.
    std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t count) const;
    NativeFile Descriptor() const { return m_fd; }

private:
#ifdef _WIN32
    NativeFile m_fd;
    std::int64_t m_position = 0; // every read names its offset, so that reads at an offset may overlap
#else
    int m_fd = -1;
#endif
};

// A file written safely: the bytes go to a temporary file in the target's folder that replaces the target
// only on Commit; where the file system allows, that file has no name until then, so not even a killed
// process leaves it behind (on Windows it has a name ".brasvel-XXXXXX", and the replaced file's attributes
// and permissions go to the new one). Destroying it uncommitted leaves the target as it was and no temporary
// file. A target reached through symbolic links is written where they lead (on POSIX). A device (NUL) or a
// pipe is written directly. A target with other hard links, or one the user may write but not replace (a
// folder that takes no new names, another user's file in a sticky folder, a file mounted on its own), gets
// the complete new content copied into it in place on Commit.
class OutputFile
{
public:
    // Throws FileCreateError when the target cannot be created or replaced (missing folder, read-only file,
    // a directory, a name the system rejects, a pipe nobody reads, a link planted by another user).
    explicit OutputFile(const std::filesystem::path& target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes all bytes or throws StreamWriteError.
    void Write(const char* data, std::size_t count);
    // Ends the writing and reports a failed write or close. The bytes stay in the temporary file until
    // Commit; one without a name keeps its descriptor, all others are closed. Throws StreamWriteError.
    void Finish();
    // For runs that hold many finished files until one common commit: gives a finished temporary file
    // without a name a hidden one, so that it needs no descriptor. Throws StreamWriteError.
    void Park();
    // Finishes if not yet done and puts the written bytes in place of the target. Throws StreamWriteError,
    // FileCreateError, or ContentKeptError when copying into the target in place failed half way.
    void Commit();
    NativeFile Descriptor() const { return m_fd; }

private:
#ifdef _WIN32
    void Close();

    std::filesystem::path m_requested; // the name the caller gave, for messages
    std::wstring m_target;             // the system's full name of the target
    std::wstring m_temporary;          // the temporary file's full name; empty once it is gone
    NativeFile m_fd;
    bool m_direct = false;
    bool m_existed = false;
    bool m_finished = false;
    bool m_failed = false;
#else
    enum class Mode { Replace, InPlace, Direct };

    int OpenTemporary(const std::filesystem::path& folder, mode_t mode);
    // Links the temporary file without a name under a hidden one, keeping its descriptor. 0 or an errno
    // value.
    int GiveHiddenName();
    // Puts the temporary file at the target's name. 0 or an errno value.
    int Rename();
    void CopyInPlace();
    void CloseTemporary();

    std::filesystem::path m_requested; // the name the caller gave, for messages
    std::filesystem::path m_target;    // where the bytes go, links followed
    std::filesystem::path m_folder;    // the temporary file's folder
    std::filesystem::path m_temporary; // the temporary file's name; empty while it has none
    Mode m_mode = Mode::Replace;
    int m_fd = -1;
    std::optional<struct stat> m_replaced; // the replaced file's owner and mode, for the new one
    bool m_existed = false;
    bool m_unnamed = false;
    bool m_finished = false;
    bool m_failed = false;
#endif
};

// Copies exactly `count` bytes from the input's position to the output's end, in bounded blocks, adding
// them to `progress`. Throws StreamReadError when the input ends early, StreamWriteError when the output
// fails, OperationCancelled.
void CopyBytes(InputFile& input, OutputFile& output, std::int64_t count, Progress* progress = nullptr);

// The same from `offset` of the input, leaving its position where it was.
void CopyBytesAt(const InputFile& input, std::int64_t offset, OutputFile& output, std::int64_t count,
                 Progress* progress = nullptr);

// A nameless file in the system's temporary folder for text too big to hold in memory; it disappears
// with the object (or the process). Throws FileCreateError, StreamWriteError, StreamReadError.
class ScratchFile
{
public:
    ScratchFile();
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    void Append(const char* data, std::size_t count);
    // Drops everything from `size` on.
    void Truncate(std::int64_t size);
    std::int64_t Size() const { return m_size; }
    // Copies the first `count` bytes to the output's end.
    void CopyTo(OutputFile& output, std::int64_t count, Progress* progress = nullptr) const;

private:
#ifdef _WIN32
    NativeFile m_fd;
#else
    int m_fd = -1;
#endif
    std::int64_t m_size = 0;
};

} // namespace brasvel::platform
