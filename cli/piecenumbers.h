#pragma once
// A set of pieces found from its first: the names split gives them, "<base>_<number><extension>", with the
// number written plainly or padded with zeros to a width (split --digits).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brasvel::cli
{

struct PieceName {
    std::string base; // the file that was cut
    std::int64_t number = 0;
    std::size_t width = 1; // the number's digits, when padded with zeros
    std::string extension; // the base's, repeated after the number

    // The name of piece `number` of the same set.
    std::string Of(std::int64_t number) const;
};

// `name` taken apart, or nothing when split would not give a piece that name.
std::optional<PieceName> ParsePieceName(std::string_view name);

// The names of the pieces from number 1 on that exist, up to the first that does not.
std::vector<std::string> FindPieces(const PieceName& piece);

// The lowest-numbered piece of the set beyond `found` + 1, which is missing: a piece after a gap. Nothing
// when there is none.
std::optional<std::string> PieceAfterGap(const PieceName& piece, std::int64_t found);

} // namespace brasvel::cli
