#pragma once
// The one piece writer of the text routes.

#include "split/piecename.h"
#include "textio/textfile.h"

#include <cstdint>
#include <string_view>

namespace brasvel::split
{

// Saves each piece the cutter yields, as it comes, to the piece file of its number from 1.
// Returns how many were written.
template <typename Cutter> std::int64_t SavePieces(std::string_view inputPath, Cutter& cutter)
{
    std::int64_t number = 0;
    while (const auto piece = cutter.Next())
        textio::SaveText(PieceFileName(inputPath, ++number), *piece);
    return number;
}

} // namespace brasvel::split
