/*
 * Copies standard input to its end into a file named "input" inside a new staging folder, and
 * records the copy's size and name. The folder is removed on any failure during the copy, and
 * again when the object is destroyed.
 */
#include "cli/inputcopy.h"
#include "cli/spooledinput.h"

#include "platform/file.h"
#include "platform/pathtext.h"

#include <system_error>

namespace brasvel::cli
{

InputCopy::InputCopy(const std::filesystem::path& piecesName, WorkSink& sink)
    : m_folder(platform::CreateStagingFolder(piecesName))
{
    // A destructor does not run when its constructor throws, so this block removes the folder
    // itself before rethrowing.
    try {
        const std::filesystem::path file = m_folder / "input";
        const std::unique_ptr<platform::InputFile> in = platform::InputFile::StandardInput();
        platform::OutputFile out(file, m_folder);
        m_size = CopyToEnd(*in, out, sink);
        out.Commit();
        m_path = platform::TextOfPath(file);
    } catch (...) {
        // Errors during removal are ignored, so the exception that is rethrown is the one from the
        // copy.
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
