#pragma once
// The piece files of one split, written as one unit.

#include "platform/file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brasvel::split
{

// Each piece goes to a temporary file in the input's folder; Commit gives them all their names once the last
// is complete. Until then, and when the set is dropped on a failure, the folder is as it was: earlier piece
// files of the same names keep their content and no temporary file stays.
class PieceSet
{
public:
    explicit PieceSet(std::string_view inputPath);

    // Finishes the piece being written and starts the next. Throws FileCreateError, StreamWriteError.
    platform::OutputFile& Next();
    // Finishes the last piece and renames every piece into place. Throws StreamWriteError, FileCreateError.
    void Commit();

private:
    platform::OutputFile& Open(std::int64_t number);

    std::string m_inputPath;
    std::vector<std::unique_ptr<platform::OutputFile>> m_pieces;
};

} // namespace brasvel::split
