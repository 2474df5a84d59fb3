#pragma once
// Errors of the file services. The window shows what() in its error box. Error numbers are errno values on
// POSIX and the system's error codes (GetLastError) on Windows. The text of a message holds the path as
// TextOfPath gives it (see pathtext.h): its bytes on POSIX; on Windows the path and the reason are UTF-8.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace brasvel::platform
{

class FileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "Cannot open file \"<absolute path>\". <reason>"
class FileOpenError : public FileError
{
public:
    FileOpenError(const std::filesystem::path& path, int error);
};

// "Cannot create file \"<absolute path>\". <reason>"
class FileCreateError : public FileError
{
public:
    FileCreateError(const std::filesystem::path& path, int error);
};

// "Stream read error": fewer bytes arrived than the file promised.
class StreamReadError : public FileError
{
public:
    StreamReadError();
};

// "Stream write error": a write failed or stored fewer bytes than given.
class StreamWriteError : public FileError
{
public:
    StreamWriteError();
};

// "Cannot write file \"<target>\". <reason>. The new content is kept in \"<kept>\"": writing into a
// file in place failed after its old content was overwritten; the complete new content has a name of its own.
class ContentKeptError : public FileError
{
public:
    ContentKeptError(const std::filesystem::path& target, int error, const std::filesystem::path& kept);
};

// The system's description of an error number (strerror, FormatMessageW), without trailing blanks, control
// characters and periods.
std::string SystemReason(int error);

// The path made absolute against the current directory, as TextOfPath gives it.
std::string AbsolutePathText(const std::filesystem::path& path);

} // namespace brasvel::platform
