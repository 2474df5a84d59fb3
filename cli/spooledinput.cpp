/*
 * Turns a command-line input into a path the core can open by name. A named file is used where it
 * lies when it can be read as asked; outside Windows, standard input read once is used as
 * /dev/stdin; anything else is copied block by block into a temporary file that the object owns
 * and removes when destroyed.
 */
#include "cli/spooledinput.h"

#include "platform/file.h"
#include "platform/pathtext.h"
#include "platform/progress.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <memory>
#include <system_error>

namespace brasvel::cli
{

namespace
{
namespace fs = std::filesystem;

constexpr std::size_t kBlock = std::size_t{1} << 20;

unsigned long Process()
{
#ifdef _WIN32
    return ::GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

} // namespace

bool IsStandardInput(const std::string& argument)
{
    return argument == "-";
}

std::int64_t CopyToEnd(platform::InputFile& in, platform::OutputFile& out, WorkSink& sink)
{
    // The total is not known: the progress line stays quiet, but a cancel is heard.
    platform::Progress progress(&sink, 0);
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBlock);
    std::int64_t copied = 0;
    while (const std::size_t got = in.Read(buffer.get(), kBlock)) {
        out.Write(buffer.get(), got);
        copied += static_cast<std::int64_t>(got);
        // Each block reports the running count, and that report is where a cancel is heard.
        progress.Tell(copied);
    }
    return copied;
}

SpooledInput::SpooledInput(const std::string& argument, Reads reads, WorkSink& sink)
{
    const bool standard = IsStandardInput(argument);
    std::error_code ec;
    if (!standard) {
        m_path = platform::PathFromText(argument);
        // For repeated reads a named file is kept only when it is a regular file reporting a size
        // above zero; a pipe, or a /proc file whose size shows as 0, is copied.
        if (reads == Reads::Once || (fs::is_regular_file(m_path, ec) && fs::file_size(m_path, ec) > 0))
            return;
    }
#ifndef _WIN32
    // Where the system names standard input, it is read there when once is enough.
    if (standard && reads == Reads::Once) {
        m_path = "/dev/stdin";
        return;
    }
#endif
    const std::unique_ptr<platform::InputFile> in =
        standard ? platform::InputFile::StandardInput() : std::make_unique<platform::InputFile>(m_path);
    static std::atomic<unsigned> made{0};
    // The process id and a counter shared by all instances keep two spools, in this process or
    // another, from getting the same name.
    m_path = fs::temp_directory_path() /
             ("brasvel-input-" + std::to_string(Process()) + "-" + std::to_string(made++));
    m_own = true;
    platform::OutputFile out(m_path);
    CopyToEnd(*in, out, sink);
    out.Commit();
}

SpooledInput::~SpooledInput()
{
    std::error_code ec;
    if (m_own)
        fs::remove(m_path, ec);
}

} // namespace brasvel::cli
