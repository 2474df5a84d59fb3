/*
 * Turns the one-at-a-time cutters into whole lists: each rule's cutter is drained into a vector of
 * views into the caller's text, which must outlive it.
 */
#include "split/cut.h"
#include "split/textcutter.h"

namespace brasvel::split
{

namespace
{

// Takes the cutter by value and drains it until its first nullopt.
template <typename Cutter> std::vector<std::string_view> AllPieces(Cutter cutter)
{
    std::vector<std::string_view> pieces;
    while (const auto piece = cutter.Next())
        pieces.push_back(*piece);
    return pieces;
}

} // namespace

std::vector<std::string_view> CutTextBySize(std::string_view text, std::int64_t pieceSize,
                                            std::int64_t maxPieces)
{
    return AllPieces(SizeCutter(text, pieceSize, maxPieces));
}

std::vector<std::string_view> CutTextAtMarker(std::string_view text, std::string_view marker)
{
    return AllPieces(MarkerCutter(text, marker));
}

} // namespace brasvel::split
