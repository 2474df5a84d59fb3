#pragma once
// How many pieces a split by size or into parts will make, where that is known before it cuts.

#include "split/cut.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace brasvel::split
{

// The count CutBySize makes on the byte route. Nothing on the text route, where guard bytes and a converted
// length decide it, or when the split makes no piece (TooSmall). Requires pieceSize > 0.
std::optional<std::int64_t> PiecesBySize(std::string_view inputPath, std::int64_t fileSize,
                                         std::int64_t pieceSize, const CutOptions& options = {});

// The same for CutIntoParts: `parts` on the byte route. Requires parts > 0.
std::optional<std::int64_t> PiecesIntoParts(std::string_view inputPath, std::int64_t fileSize,
                                            std::int64_t parts, const CutOptions& options = {});

} // namespace brasvel::split
