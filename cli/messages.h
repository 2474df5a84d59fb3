#pragma once
// What the command line says, and the exit statuses it ends with.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brasvel::cli
{

inline constexpr std::string_view kProgramName = "brasvel-cli";

enum ExitStatus : int {
    kSuccess = 0,
    kFailed = 1, // the work failed or found nothing to do
    kUsage = 2,  // the command line itself is wrong
    kCancelled = 130,
};

// A command line that asks for something impossible: exit status 2 with a hint to --help.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The work found nothing to do or something wrong that is no error of the system: exit status 1.
class WorkFailed : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "brasvel-cli: <message>" on standard error.
void Say(std::string_view message);

// A line on `stream` (stdout or stderr). On a Windows console the text, UTF-8 there, is written as
// characters, so that names in any script show; elsewhere it is written as the bytes it is.
void WriteLine(std::FILE* stream, std::string_view text);

// Ends the writing to standard output and reports, as the GNU tools do, what could not be written there
// (a full disk, a device error): `status`, or kFailed after a message when it was kSuccess.
int CloseStandardOutput(int status);

// `text` on standard output as it is, remembering why it could not be written, if it could not.
void WriteOut(std::string_view text);

// An error's text as the window's error box shows it: a full stop is added when the last byte sorts after
// '.'.
std::string ErrorText(std::string_view message);

// Names a file in a message as it was given.
std::string Quoted(std::string_view path);

// A character as a message names it: "U+4E2D".
std::string CodePoint(char32_t c);

} // namespace brasvel::cli
