#include "cliprocess.h"

#include "split/piecename.h"
#include "support/testsupport.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace brasvel::test
{

namespace
{

std::vector<char*> Argv(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// In the child: enters the folder and becomes the program; never returns.
[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& arguments,
                       const std::filesystem::path& folder)
{
    if (::chdir(folder.c_str()) != 0)
        ::_exit(127);
    std::vector<char*> argv = Argv(program, arguments);
    ::execvp(program.c_str(), argv.data());
    ::_exit(127);
}

int StatusOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

int WaitFor(int pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");
    }
    return StatusOf(status);
}

// Everything readable from `fd` until its end.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

CliResult RunCli(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                 const std::string& program)
{
    TempDir outputs;
    const std::string outPath = (outputs / "out").string();
    const std::string errPath = (outputs / "err").string();
    const std::string executable = program.empty() ? BRASVEL_CLI_PATH : program;
    const int pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0)
            ::_exit(127);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        Exec(executable, arguments, folder);
    }
    CliResult result;
    result.status = WaitFor(pid);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

RunningCli::RunningCli(const std::vector<std::string>& arguments, const std::filesystem::path& folder)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        Exec(BRASVEL_CLI_PATH, arguments, folder);
    }
    ::close(pipeEnds[1]);
    m_err = pipeEnds[0];
}

RunningCli::~RunningCli()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        WaitFor(m_pid);
    }
    if (m_err >= 0)
        ::close(m_err);
}

bool RunningCli::WaitForError(const std::string& text)
{
    char buffer[4096];
    while (m_errText.find(text) == std::string::npos) {
        const ssize_t got = ::read(m_err, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        m_errText.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

void RunningCli::Signal(int signal)
{
    ::kill(m_pid, signal);
}

int RunningCli::Wait()
{
    const int status = WaitFor(m_pid);
    m_pid = -1;
    return status;
}

CliResult RunCliOnTerminal(const std::vector<std::string>& arguments, const std::filesystem::path& folder)
{
    int terminal = -1;
    const int pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0)
        throw std::runtime_error("forkpty failed");
    if (pid == 0)
        Exec(BRASVEL_CLI_PATH, arguments, folder);
    CliResult result;
    // Reading ends with EIO once the program has closed its side.
    result.err = ReadAll(terminal);
    ::close(terminal);
    result.status = WaitFor(pid);
    return result;
}

std::vector<std::string> PieceContents(const std::filesystem::path& input)
{
    std::vector<std::string> pieces;
    for (std::int64_t number = 1; std::filesystem::exists(split::PieceFileName(input.native(), number));
         ++number)
        pieces.push_back(ReadFile(split::PieceFileName(input.native(), number)));
    return pieces;
}

} // namespace brasvel::test
