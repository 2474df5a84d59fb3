#include "cli/outputtarget.h"

#include "platform/file.h"
#include "platform/fileerror.h"
#include "platform/pathtext.h"

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <memory>
#endif

namespace brasvel::cli
{

OutputTarget::OutputTarget(const std::string& output, const std::string& byDefault)
{
    if (output != "-") {
        m_path = platform::PathFromText(output.empty() ? byDefault : output);
        return;
    }
#ifdef _WIN32
    // Windows names no file for a redirected standard output: the output is written safely to a file of its
    // own first and copied there when complete, so that a failed run writes nothing to it.
    static std::atomic<unsigned> made{0};
    std::error_code ec;
    m_path = std::filesystem::temp_directory_path(ec) /
             ("brasvel-stdout-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(made++));
    m_spooled = true;
#else
    // The core writes a name of an open descriptor into the descriptor itself.
    m_path = "/dev/stdout";
#endif
}

OutputTarget::~OutputTarget()
{
    if (m_spooled) {
        std::error_code ec;
        std::filesystem::remove(m_path, ec);
    }
}

void OutputTarget::Deliver(WorkSink& sink)
{
#ifdef _WIN32
    if (!m_spooled)
        return;
    platform::InputFile in(m_path);
    platform::Progress progress(&sink, in.Size());
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    const auto buffer = std::make_unique<char[]>(kBlock);
    while (const std::size_t got = in.Read(buffer.get(), kBlock)) {
        for (std::size_t done = 0; done < got;) {
            DWORD written = 0;
            if (!::WriteFile(out, buffer.get() + done, static_cast<DWORD>(got - done), &written, nullptr)) {
                // Broken off by Ctrl-C while a reader of the pipe took nothing.
                if (::GetLastError() == ERROR_OPERATION_ABORTED) {
                    platform::StopIfInterruptCancels();
                    continue;
                }
                throw platform::StreamWriteError("-", static_cast<int>(::GetLastError()));
            }
            if (written == 0)
                throw platform::StreamWriteError("-", static_cast<int>(::GetLastError()));
            done += written;
        }
        progress.Add(static_cast<std::int64_t>(got));
    }
    progress.Finish();
#else
    (void)sink;
#endif
}

} // namespace brasvel::cli
