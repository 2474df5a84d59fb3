/*
 * Predicts how many pieces a binary cut by size or into parts would make, by the same tests
 * CutBySize and CutIntoParts apply, with no count for text cuts.
 */
#include "split/piececount.h"

namespace brasvel::split
{

std::optional<std::int64_t> PiecesBySize(std::string_view inputPath, std::int64_t fileSize,
                                         std::int64_t pieceSize, const CutOptions& options)
{
    if (fileSize <= pieceSize || CutsAsText(inputPath, options.route))
        return std::nullopt;
    // For example, 10 bytes cut by 4 give 2 pieces, or 3 when remainderApart keeps the 2 left over
    // apart.
    return fileSize / pieceSize + (options.remainderApart && fileSize % pieceSize ? 1 : 0);
}

std::optional<std::int64_t> PiecesIntoParts(std::string_view inputPath, std::int64_t fileSize,
                                            std::int64_t parts, const CutOptions& options)
{
    const std::int64_t pieceSize = fileSize / parts;
    if (fileSize <= pieceSize || pieceSize == 0 || CutsAsText(inputPath, options.route))
        return std::nullopt;
    return parts;
}

} // namespace brasvel::split
