/*
 * Writes the command line's messages and standard output, and turns a failed write to standard
 * output into an exit status. Say puts the program name in front and writes to standard error
 * through WriteLine. On a Windows console WriteLine converts UTF-8 to UTF-16 and writes
 * characters; otherwise it writes bytes and passes standard output text to WriteOut. WriteOut
 * keeps in g_outputError the errno of the first failed write, which CloseStandardOutput reports
 * when ferror shows a failure that the final flush gave no reason for.
 */
#include "cli/messages.h"

#include "cli/translation.h"

#include "platform/fileerror.h"

#include <cerrno>
#include <cstdio>
#include <string>
#ifdef _WIN32
#include <windows.h>
#endif

namespace brasvel::cli
{

namespace
{

int g_outputError = 0; // why a line to standard output could not be written, if one could not

} // namespace

void Say(std::string_view message)
{
    std::string line(kProgramName);
    line += ": ";
    line += message;
    WriteLine(stderr, line);
}

void WriteLine(std::FILE* stream, std::string_view text)
{
    std::string line(text);
    line += '\n';
#ifdef _WIN32
    const HANDLE console = ::GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console handle, so redirected streams go on to the byte
    // writes below.
    if (::GetConsoleMode(console, &mode)) {
        // Flushing first keeps bytes still buffered in the C stream ahead of this direct console
        // write.
        std::fflush(stream);
        // UTF-8 never needs fewer bytes than UTF-16 needs units, so line.size() units are enough;
        // the string is then cut to the number of units converted.
        std::wstring wide(line.size(), L'\0');
        wide.resize(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, line.data(),
                                                                   static_cast<int>(line.size()), wide.data(),
                                                                   static_cast<int>(wide.size()))));
        DWORD written = 0;
        ::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
#endif
    if (stream == stdout) {
        WriteOut(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

void WriteOut(std::string_view text)
{
    errno = 0;
    // errno is cleared first so that a failure that sets none records 0, and only the first
    // error's reason is kept.
    if ((std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) &&
        g_outputError == 0)
        g_outputError = errno;
}

int CloseStandardOutput(int status)
{
    errno = 0;
    bool failed = std::fflush(stdout) != 0;
    int error = failed ? errno : 0;
    if (std::ferror(stdout)) {
        failed = true;
        error = error ? error : g_outputError;
    }
    // A standard output closed from the start with nothing written to it is no failure.
    if (std::fclose(stdout) != 0 && !failed && errno != EBADF) {
        failed = true;
        error = errno;
    }
    if (!failed)
        return status;
    Say(error ? Format(_("write error: {1}"), {platform::SystemReason(error)}) : std::string(_("write error")));
    // A write failure turns success into kFailed but leaves an already failing status as it was.
    return status == kSuccess ? kFailed : status;
}

std::string ErrorText(std::string_view message)
{
    std::string text(message);
    // Example: text ending in 'l' gets a full stop; text ending in '.', '!' or ')' does not, as
    // those bytes do not sort after '.'.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        // TRANSLATORS: the full stop that ends an error's text.
        text += _(".");
    }
    return text;
}

std::string Quoted(std::string_view path)
{
    return "'" + std::string(path) + "'";
}

std::string CodePoint(char32_t c)
{
    char text[16];
    // %04X pads to at least four hex digits, so 0x41 becomes "U+0041" while larger values use more
    // digits; 16 bytes hold "U+" with any 32-bit value.
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

} // namespace brasvel::cli
