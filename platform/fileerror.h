#pragma once
// Errors of the file services. The window shows what() in its error box. Error numbers are errno values on
// POSIX and the system's error codes (GetLastError) on Windows. The text of a message holds the path as
// TextOfPath gives it (see pathtext.h): its bytes on POSIX; on Windows the path and the reason are UTF-8.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace brasvel::platform
{

// Where they are known, the file and the system's error number (0: none known) travel with the message,
// for front ends that word it themselves.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const std::string& message, const std::filesystem::path& path = {}, int error = 0)
        : std::runtime_error(message), m_path(path), m_error(error)
    {
    }

    const std::filesystem::path& Path() const { return m_path; }
    int Error() const { return m_error; }

private:
    std::filesystem::path m_path;
    int m_error = 0;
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

// "Stream write error": a write failed or stored fewer bytes than given; where the thrower knows them, with
// the file written and the system's error number.
class StreamWriteError : public FileError
{
public:
    StreamWriteError();
    StreamWriteError(const std::filesystem::path& path, int error);
};

// "Cannot write file \"<target>\". <reason>. The new content is kept in \"<kept>\"": writing into a
// file in place failed after its old content was overwritten; the complete new content has a name of its own.
class ContentKeptError : public FileError
{
public:
    ContentKeptError(const std::filesystem::path& target, int error, const std::filesystem::path& kept);

    const std::filesystem::path& Kept() const { return m_kept; }

private:
    std::filesystem::path m_kept;
};

// A front end whose cancel interrupts a blocked read or write (a signal handler installed without SA_RESTART)
// tells here how to ask whether the work is cancelled. A read or write of the file services that a signal
// interrupted then ends the work with OperationCancelled when it is, and is tried again otherwise; a named
// pipe is also opened waiting for its writer, since a cancel can end that wait. Without one (the window), an
// interrupted call is simply tried again and a pipe is never waited for at its opening.
void SetInterruptedCallCheck(bool (*cancelled)());
bool InterruptsCanCancel();
// For a call that failed with EINTR: throws OperationCancelled when the work is cancelled.
void StopIfInterruptCancels();

// The system's description of an error number (strerror, FormatMessageW), without trailing blanks, control
// characters and periods.
std::string SystemReason(int error);

// The path made absolute against the current directory, as TextOfPath gives it.
std::string AbsolutePathText(const std::filesystem::path& path);

} // namespace brasvel::platform
