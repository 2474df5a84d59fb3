/*
 * Starts brasvel-cli, or another program, as a child process with fork and exec, and collects its
 * exit status and what it wrote. RunCli sends the child's standard output and error to files in a
 * temporary folder and reads them once the child has ended. RunningCli keeps standard error on a
 * pipe, so a test can read it, signal the child and then wait. RunCliOnTerminal gives the child a
 * pseudo-terminal instead. Every child goes through Exec, which changes into the test's folder
 * and, when BRASVEL_CLI_COMMAND is set, runs that command line in place of the built tool.
 */
#include "cliprocess.h"

#include "support/testsupport.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace brasvel::test
{

namespace
{

} // namespace

bool RunsAnotherBuild()
{
    // A variable that is set but empty counts as unset, so an empty BRASVEL_CLI_COMMAND runs this
    // build.
    const char* other = std::getenv("BRASVEL_CLI_COMMAND");
    return other && *other;
}

namespace
{

// The Windows build ends its lines with CR LF, as programs there do; the tests compare lines.
std::string PlatformLineEnds(std::string text)
{
    if (!RunsAnotherBuild())
        return text;
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR is dropped only where an LF follows it: "a\r\nb\r" becomes "a\nb\r".
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lines += text[i];
    }
    return lines;
}

// BRASVEL_CLI_COMMAND, when set, runs another build of the tool instead, such as the Windows one under Wine:
// the words of a command line that the arguments follow.
std::vector<std::string> CommandOf(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words;
    // Only the tool itself is replaced; another program, such as bash, runs as named. The variable
    // is split at whitespace, so no single word of it can hold a space.
    if (RunsAnotherBuild() && program == BRASVEL_CLI_PATH) {
        std::istringstream split(std::getenv("BRASVEL_CLI_COMMAND"));
        for (std::string word; split >> word;)
            words.push_back(word);
    } else {
        words.push_back(program);
    }
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& arguments,
                       const std::filesystem::path& folder)
{
    // The child changes folder before exec. It uses _exit rather than exit, so the parent's atexit
    // handlers do not run in the child. 127 is the status a shell gives for a command it could not
    // run.
    if (::chdir(folder.c_str()) != 0)
        ::_exit(127);
    const std::vector<std::string> command = CommandOf(program, arguments);
    // argv points into `command`, which lives until execvp. It ends with the null pointer that
    // execvp needs.
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv.front(), argv.data());
    ::_exit(127);
}

int StatusOf(int status)
{
    // Example: a child killed by SIGKILL (9) gives 137. Anything that is neither an exit nor a
    // signal gives -1.
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

int WaitFor(int pid)
{
    int status = 0;
    // The wait is retried when a signal interrupts it; any other failure throws.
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
        // A read of 0 (the end) or an error other than EINTR ends the text gathered so far.
        if (got <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

CliResult RunCli(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                 const std::string& program, const std::filesystem::path& input)
{
    // The outputs go to files rather than pipes, so the child can write any amount while the
    // parent only waits for it.
    TempDir outputs;
    const std::string outPath = (outputs / "out").string();
    const std::string errPath = (outputs / "err").string();
    const std::string executable = program.empty() ? BRASVEL_CLI_PATH : program;
    const int pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // With no `input`, standard input is /dev/null, so a program that reads it sees its end at
        // once.
        const int in = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0)
            ::_exit(127);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // Exec never returns; a failure to open any of the three files ends the child with 127
        // first.
        Exec(executable, arguments, folder);
    }
    CliResult result;
    // The child is reaped before the files are read, so both files hold everything it wrote.
    result.status = WaitFor(pid);
    result.out = PlatformLineEnds(ReadFile(outPath));
    result.err = PlatformLineEnds(ReadFile(errPath));
    return result;
}

std::string WithFolder(std::string text, const std::filesystem::path& folder)
{
    // Only the first "{dir}" is replaced; 5 is its length.
    const auto at = text.find("{dir}");
    if (at == std::string::npos)
        return text;
    if (!RunsAnotherBuild())
        return text.replace(at, 5, folder.string());
    // For the other build, the path is rebuilt Windows-style and everything after the closing
    // quote and period is cut. For example, with folder /t, 'cannot read "{dir}/x". reason'
    // becomes 'cannot read "Z:\t\x". '.
    const auto reasonAt = text.find("\". ", at);
    std::string path = "Z:" + folder.string() + text.substr(at + 5, reasonAt - at - 5);
    std::replace(path.begin(), path.end(), '/', '\\');
    return text.substr(0, at) + path + "\". ";
}

RunningCli::RunningCli(const std::vector<std::string>& arguments, const std::filesystem::path& folder)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    // The pipe is made before the fork, so the child and the parent share it.
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        // The child's standard input and output both go to /dev/null; only standard error reaches
        // the pipe.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        Exec(BRASVEL_CLI_PATH, arguments, folder);
    }
    ::close(pipeEnds[1]);
    // The parent has just closed its write end, so reads on m_err reach the end once the child
    // exits. That end is how WaitForError returns false.
    m_err = pipeEnds[0];
}

RunningCli::~RunningCli()
{
    // A child that is still running, or not yet reaped, is killed and reaped here, so it does not
    // outlive the test. After Wait, m_pid is -1 and this step is skipped.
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
    // Text read by earlier calls stays in m_errText, so a later call also finds text that arrived
    // in the same read as an earlier one.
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
    // Marks the child as reaped, so the destructor does not signal a process id that may since
    // have passed to another process.
    m_pid = -1;
    return status;
}

CliResult RunCliOnTerminal(const std::vector<std::string>& arguments, const std::filesystem::path& folder)
{
    int terminal = -1;
    // forkpty makes the terminal the child's controlling terminal and its standard input, output
    // and error; `terminal` is the parent's side.
    const int pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0)
        throw std::runtime_error("forkpty failed");
    if (pid == 0)
        Exec(BRASVEL_CLI_PATH, arguments, folder);
    CliResult result;
    // Reading ends with EIO once the program has closed its side.
    result.err = ReadAll(terminal);
    ::close(terminal);
    // The terminal is drained before the wait, so the child never blocks on it. `out` stays empty,
    // since both streams arrive on the terminal together.
    result.status = WaitFor(pid);
    return result;
}

} // namespace brasvel::test
