#pragma once
// Standard input kept in a file for split: the text routes read a file's start to know its encoding and
// read around each cut, which a pipe cannot give.

#include "cli/worksink.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace brasvel::cli
{

// Standard input copied to its end, in bounded blocks, into a hidden folder beside the pieces
// (".NAME.brasvel-XXXXXX", as a split's own), which goes with the object. Throws FileCreateError,
// StreamReadError, StreamWriteError, OperationCancelled (nothing stays then).
class InputCopy
{
public:
    // `piecesName`: what the pieces are named after; the copy waits in its folder, on their file system.
    InputCopy(const std::filesystem::path& piecesName, WorkSink& sink);
    ~InputCopy();
    InputCopy(const InputCopy&) = delete;
    InputCopy& operator=(const InputCopy&) = delete;

    // The copy's name, as the core takes file names.
    const std::string& Path() const { return m_path; }
    std::int64_t Size() const { return m_size; }

private:
    std::filesystem::path m_folder;
    std::string m_path;
    std::int64_t m_size = 0;
};

} // namespace brasvel::cli
