/*
 * Names and finds the numbered pieces of a split file, written as base, underscore, number and
 * extension. ParsePieceName takes one piece's name apart and records whether its number was
 * zero-padded, so PieceName::Of writes the other numbers at the same width. FindPieces counts up
 * from 1 until a name is missing. PieceAfterGap then looks through the folder for the lowest later
 * number of the same set.
 */
#include "cli/piecenumbers.h"

#include "platform/pathtext.h"
#include "split/piecename.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace brasvel::cli
{

std::string PieceName::Of(std::int64_t n) const
{
    std::string digits = std::to_string(n);
    // Padding only widens: at width 3, base "a.txt" and extension ".txt", 7 gives "a.txt_007.txt",
    // while 1234 keeps all four digits.
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return base + "_" + digits + extension;
}

std::optional<PieceName> ParsePieceName(std::string_view name)
{
    PieceName piece;
    piece.extension = split::ExtensionOf(name);
    const std::string_view stem = name.substr(0, name.size() - piece.extension.size());
    const std::size_t mark = stem.rfind('_');
    // An underscore at position 0 would leave an empty base.
    if (mark == std::string_view::npos || mark == 0)
        return std::nullopt;
    const std::string_view digits = stem.substr(mark + 1);
    // At most 18 digits keep the number below the int64 limit, so from_chars below cannot
    // overflow.
    if (digits.empty() || digits.size() > 18 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    piece.base = std::string(stem.substr(0, mark));
    // The extension repeats the base's; a base that names no file (a folder's "/") was cut by nobody.
    if (split::ExtensionOf(piece.base) != piece.extension ||
        platform::PathFromText(piece.base).filename().empty())
        return std::nullopt;
    std::from_chars(digits.data(), digits.data() + digits.size(), piece.number);
    // A leading zero fixes the width at the digit count; otherwise width 1 means no padding.
    // Example: "007" gives width 3, "12" width 1.
    piece.width = digits.front() == '0' ? digits.size() : 1;
    return piece;
}

std::vector<std::string> FindPieces(const PieceName& piece)
{
    std::vector<std::string> names;
    // Counting stops at the first missing number, so pieces after a gap are left for
    // PieceAfterGap.
    for (std::int64_t n = 1;; ++n) {
        std::string name = piece.Of(n);
        std::error_code ec;
        if (!std::filesystem::exists(platform::PathFromText(name), ec))
            return names;
        names.push_back(std::move(name));
    }
}

std::optional<std::string> PieceAfterGap(const PieceName& piece, std::int64_t found)
{
    namespace fs = std::filesystem;
    const fs::path base = platform::PathFromText(piece.base);
    const fs::path folder = base.parent_path();
    PieceName local = piece;
    // Directory entries give bare file names, so matching uses the base without its folder, while
    // the returned name is built from piece and keeps the folder.
    local.base = platform::TextOfPath(base.filename());
    std::optional<std::int64_t> lowest;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = platform::TextOfPath(it->path().filename());
        const std::optional<PieceName> other = ParsePieceName(name);
        // Of the same set: the same base and extension, the number written at the same width.
        if (other && other->number > found + 1 && local.Of(other->number) == name &&
            (!lowest || other->number < *lowest))
            lowest = other->number;
    }
    if (!lowest)
        return std::nullopt;
    return piece.Of(*lowest);
}

} // namespace brasvel::cli
