#pragma once
// Piece files of an earlier split that a new set of pieces would meet.

#include <cstdint>
#include <string_view>

namespace brasvel::split
{

struct EarlierPieces {
    // Names of the new set (numbers 1 to count) that exist: the set would replace them.
    std::int64_t replaced = 0;
    // Pieces numbered from count + 1 on, without a gap, that exist: a longer earlier set would leave them
    // beside the new one.
    std::int64_t beyond = 0;
};

// Looks for the piece files of `inputPath` (see piecename.h) of a set of `count` pieces and after it. Any
// entry under a piece's name counts, a folder or a broken link as well.
EarlierPieces FindEarlierPieces(std::string_view inputPath, std::int64_t count);

} // namespace brasvel::split
