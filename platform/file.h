#pragma once
// File services: reading an existing file, and writing a file safely.

#include "platform/progress.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace brasvel::platform
{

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
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};

// A file written safely: the bytes go to a temporary file in the target's folder that replaces the target
// only on Commit. Destroying it uncommitted removes the temporary file and leaves the target as it was.
// A target that is a device or a pipe is written directly.
class OutputFile
{
public:
    // Throws FileCreateError when the target cannot be created or replaced (missing folder, read-only file,
    // a directory, a name the system rejects).
    explicit OutputFile(const std::filesystem::path& target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes all bytes or throws StreamWriteError.
    void Write(const char* data, std::size_t count);
    // Ends the writing: reports a failed write or close, and holds no descriptor afterwards. The bytes
    // stay in the temporary file until Commit. Throws StreamWriteError.
    void Finish();
    // Finishes if not yet done and puts the written bytes in place of the target. Throws StreamWriteError or
    // FileCreateError.
    void Commit();
    int Descriptor() const { return m_fd; }

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary; // empty when writing the target directly
    int m_fd = -1;
    bool m_failed = false;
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
    int m_fd = -1;
    std::int64_t m_size = 0;
};

} // namespace brasvel::platform
