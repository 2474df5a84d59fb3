/*
 * Counts the existing entries named as pieces of inputPath: how many of pieces 1 to count exist,
 * then how many further numbers follow count without a gap.
 */
#include "split/earlierpieces.h"

#include "split/piecename.h"

#include <filesystem>
#include <system_error>

namespace brasvel::split
{
namespace
{

bool Exists(std::string_view inputPath, std::int64_t number)
{
    std::error_code ec;
    // symlink_status does not follow links, and a failed lookup counts as no entry.
    return std::filesystem::exists(std::filesystem::symlink_status(PieceFileName(inputPath, number), ec));
}

} // namespace

EarlierPieces FindEarlierPieces(std::string_view inputPath, std::int64_t count)
{
    EarlierPieces earlier;
    for (std::int64_t number = 1; number <= count; ++number)
        earlier.replaced += Exists(inputPath, number) ? 1 : 0;
    while (Exists(inputPath, count + earlier.beyond + 1))
        ++earlier.beyond;
    return earlier;
}

} // namespace brasvel::split
