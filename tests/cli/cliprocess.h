#pragma once
// Running the real brasvel-cli from a test.

#include "support/testsupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace brasvel::test
{

struct CliResult {
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string out; // standard output
    std::string err; // standard error
};

// Runs brasvel-cli (or, with `program`, another program found on PATH) with these arguments in `folder`,
// standard input empty (or read from the file `input`) and the outputs captured, and waits for it.
CliResult RunCli(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                 const std::string& program = {}, const std::filesystem::path& input = {});

// Whether BRASVEL_CLI_COMMAND runs another build of the tool (the Windows one under Wine) in place of this
// one.
bool RunsAnotherBuild();

// `text` with the folder put in for "{dir}". The Windows build names a folder as Windows does (Z:,
// backslashes) and gives Windows' reasons, so for it the text ends where the reason would begin.
std::string WithFolder(std::string text, const std::filesystem::path& folder);

// brasvel-cli running in `folder` with its standard error on a pipe, for tests that act while it runs.
class RunningCli
{
public:
    RunningCli(const std::vector<std::string>& arguments, const std::filesystem::path& folder);
    ~RunningCli();
    // Reads standard error until it holds `text`; false when the program ended first.
    bool WaitForError(const std::string& text);
    void Signal(int signal);
    // Waits for the end; the exit status as CliResult gives it.
    int Wait();

private:
    int m_pid = -1;
    int m_err = -1;
    std::string m_errText;
};

// Runs brasvel-cli on a pseudo-terminal (standard output and error both) and returns what it wrote there.
CliResult RunCliOnTerminal(const std::vector<std::string>& arguments, const std::filesystem::path& folder);

} // namespace brasvel::test
