#include "cli/inputcopy.h"

#include "platform/file.h"
#include "platform/pathtext.h"
#include "platform/progress.h"

#include <memory>
#include <system_error>

namespace brasvel::cli
{

InputCopy::InputCopy(const std::filesystem::path& piecesName, WorkSink& sink)
    : m_folder(platform::CreateStagingFolder(piecesName))
{
    try {
        const std::filesystem::path file = m_folder / "input";
        const std::unique_ptr<platform::InputFile> in = platform::InputFile::StandardInput();
        platform::OutputFile out(file, m_folder);
        // The total is not known: the progress line stays quiet, but a cancel is heard.
        platform::Progress progress(&sink, 0);
        constexpr std::size_t kBlock = std::size_t{1} << 20;
        const auto block = std::make_unique_for_overwrite<char[]>(kBlock);
        while (const std::size_t got = in->Read(block.get(), kBlock)) {
            out.Write(block.get(), got);
            m_size += static_cast<std::int64_t>(got);
            progress.Tell(m_size);
        }
        out.Commit();
        m_path = platform::TextOfPath(file);
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        throw;
    }
}

InputCopy::~InputCopy()
{
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

} // namespace brasvel::cli
