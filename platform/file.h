#pragma once
// File services: reading an existing file, and writing a file safely.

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
    // Puts the written bytes in place of the target. Throws StreamWriteError or FileCreateError.
    void Commit();
    int Descriptor() const { return m_fd; }

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary; // empty when writing the target directly
    int m_fd = -1;
    bool m_failed = false;
};

// Copies exactly `count` bytes from the input's position to the output's end, in bounded blocks.
// Throws StreamReadError when the input ends early, StreamWriteError when the output fails.
void CopyBytes(InputFile& input, OutputFile& output, std::int64_t count);

} // namespace brasvel::platform
