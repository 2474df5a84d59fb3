/*
 * Builds the messages of the file errors and keeps the process-wide check for cancelled work. Each
 * message joins the absolute path text with the system's description of the error number, trimmed
 * of trailing blanks, control characters and periods. The cancel check lives in an atomic function
 * pointer: SetInterruptedCallCheck stores it, and StopIfInterruptCancels reads it after an
 * interrupted call.
 */
#include "platform/fileerror.h"

#include "platform/pathtext.h"
#include "platform/progress.h"

#include <atomic>

#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace brasvel::platform
{

namespace
{

std::string SystemText(int error)
{
#ifdef _WIN32
    wchar_t* text = nullptr;
    // The system allocates the text, which LocalFree releases below; language 0 lets the system
    // choose.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // A number the system has no text for becomes "Error <number>".
    if (length == 0)
        return "Error " + std::to_string(error);
    // The first call measures the UTF-8 length and the second converts; passing `length` leaves
    // the terminating null out.
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), size, nullptr, nullptr);
    ::LocalFree(text);
    return utf8;
#else
    return std::strerror(error);
#endif
}

} // namespace

namespace
{

// Null until a front end installs a check; being atomic, it is set and read without a lock.
std::atomic<bool (*)()> g_interruptCheck{nullptr};

} // namespace

void SetInterruptedCallCheck(bool (*cancelled)())
{
    g_interruptCheck = cancelled;
}

bool InterruptsCanCancel()
{
    return g_interruptCheck.load() != nullptr;
}

void StopIfInterruptCancels()
{
    const auto cancelled = g_interruptCheck.load();
    // With no check installed this never throws, so the caller simply retries the call.
    if (cancelled && cancelled())
        throw OperationCancelled();
}

std::string SystemReason(int error)
{
    std::string reason = SystemText(error);
    // Trims from the end any byte up to space (blanks, CR, LF), periods and DEL, so "Access is
    // denied.\r\n" becomes "Access is denied"; UTF-8 bytes above 0x7F stay.
    while (!reason.empty()) {
        const unsigned char last = static_cast<unsigned char>(reason.back());
        if (last > ' ' && last != '.' && last != 0x7F)
            break;
        reason.pop_back();
    }
    return reason;
}

std::string AbsolutePathText(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    // When the path cannot be made absolute, it is shown as given.
    return TextOfPath(ec ? path : absolute);
}

FileOpenError::FileOpenError(const std::filesystem::path& path, int error)
    : FileError("Cannot open file \"" + AbsolutePathText(path) + "\". " + SystemReason(error), path, error)
{
}

FileCreateError::FileCreateError(const std::filesystem::path& path, int error)
    : FileError("Cannot create file \"" + AbsolutePathText(path) + "\". " + SystemReason(error), path, error)
{
}

ContentKeptError::ContentKeptError(const std::filesystem::path& target, int error,
                                   const std::filesystem::path& kept)
    : FileError("Cannot write file \"" + AbsolutePathText(target) + "\". " + SystemReason(error) +
                    ". The new content is kept in \"" + AbsolutePathText(kept) + "\"",
                target, error),
      m_kept(kept)
{
}

StreamReadError::StreamReadError() : FileError("Stream read error") {}

StreamWriteError::StreamWriteError() : FileError("Stream write error") {}

StreamWriteError::StreamWriteError(const std::filesystem::path& path, int error)
    : FileError("Stream write error", path, error)
{
}

} // namespace brasvel::platform
