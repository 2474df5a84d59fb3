#include "cli/spooledinput.h"

#include "platform/file.h"
#include "platform/pathtext.h"

#ifdef _WIN32
#include "platform/windowsfile.h"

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

// Reads the input front to back, block by block: standard input by its handle on Windows, which names no
// file for it.
class Reader
{
public:
    explicit Reader(const fs::path& input)
    {
#ifdef _WIN32
        if (input.empty())
            return;
#endif
        m_file = std::make_unique<platform::InputFile>(input);
    }

    std::size_t Read(char* buffer, std::size_t count)
    {
#ifdef _WIN32
        if (!m_file) {
            const std::size_t got =
                platform::detail::ReadAt(::GetStdHandle(STD_INPUT_HANDLE), m_offset, buffer, count, true);
            m_offset += static_cast<std::int64_t>(got);
            return got;
        }
#endif
        return m_file->Read(buffer, count);
    }

private:
    std::unique_ptr<platform::InputFile> m_file;
    std::int64_t m_offset = 0;
};

// Where the system names standard input; on Windows nothing does.
fs::path StandardInputName()
{
#ifdef _WIN32
    return {};
#else
    return "/dev/stdin";
#endif
}

} // namespace

bool IsStandardInput(const std::string& argument)
{
    return argument == "-";
}

SpooledInput::SpooledInput(const std::string& argument, Reads reads, WorkSink& sink)
{
    const bool standard = IsStandardInput(argument);
    m_path = standard ? StandardInputName() : platform::PathFromText(argument);
    std::error_code ec;
    if (!m_path.empty() && (reads == Reads::Once ||
                            (!standard && fs::is_regular_file(m_path, ec) && fs::file_size(m_path, ec) > 0)))
        return;
    Reader in(m_path);
    static std::atomic<unsigned> made{0};
    m_path = fs::temp_directory_path() /
             ("brasvel-input-" + std::to_string(Process()) + "-" + std::to_string(made++));
    m_own = true;
    platform::OutputFile out(m_path);
    platform::Progress progress(&sink, 0);
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBlock);
    while (const std::size_t got = in.Read(buffer.get(), kBlock)) {
        out.Write(buffer.get(), got);
        progress.Add(static_cast<std::int64_t>(got));
    }
    out.Commit();
}

SpooledInput::~SpooledInput()
{
    std::error_code ec;
    if (m_own)
        fs::remove(m_path, ec);
}

} // namespace brasvel::cli
