#pragma once
// The cutting rules of the text routes, one piece at a time, so that a split writes each piece as it
// is cut instead of gathering them first.

#include "textio/charactersearch.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace brasvel::split
{

// Pieces of a fixed size that never end on a lead byte while the text goes on.
class SizeCutter
{
public:
    SizeCutter(std::string_view text, std::int64_t pieceSize, std::int64_t maxPieces);
    // The next piece; nullopt once the text is used up.
    std::optional<std::string_view> Next();

private:
    std::string_view m_text;
    std::size_t m_pieceSize;
    std::int64_t m_piecesLeft;
    std::size_t m_next = 0;
    bool m_started = false;
};

// Pieces that begin at the occurrences of a marker. Yields nothing at all when there is none.
class MarkerCutter
{
public:
    MarkerCutter(std::string_view text, std::string_view marker);
    std::optional<std::string_view> Next();

private:
    std::string_view m_text;
    std::string_view m_marker;
    std::size_t m_end; // the text's first NUL: where the last piece ends
    textio::CharacterSearch m_search; // occurrences on character starts only
    std::size_t m_start = 0;  // where the next piece begins
    std::size_t m_occurrence; // the occurrence that ends the next piece, or npos
    bool m_done = false;
};

} // namespace brasvel::split
