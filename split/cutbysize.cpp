#include "split/cut.h"
#include "split/piecename.h"
#include "split/savepieces.h"
#include "split/textcutter.h"

#include "textio/textfile.h"

#include <limits>

namespace brasvel::split
{

namespace
{

bool TakesTextRoute(std::string_view inputPath)
{
    return IsTextExtension(ExtensionOf(inputPath));
}

} // namespace

CutOutcome CutBySize(std::string_view inputPath, std::int64_t fileSize, std::int64_t pieceSize)
{
    if (fileSize <= pieceSize)
        return CutOutcome::TooSmall;
    if (!TakesTextRoute(inputPath)) {
        CutBinary(inputPath, fileSize, pieceSize, fileSize / pieceSize);
        return CutOutcome::Done;
    }
    const textio::Text text = textio::LoadText(std::filesystem::path(inputPath));
    // No limit on the count: the remainder is a piece of its own and nothing is dropped.
    SizeCutter cutter(textio::UpToFirstNul(text), pieceSize, std::numeric_limits<std::int64_t>::max());
    SavePieces(inputPath, cutter);
    return CutOutcome::Done;
}

CutOutcome CutIntoParts(std::string_view inputPath, std::int64_t fileSize, std::int64_t parts)
{
    const std::int64_t pieceSize = fileSize / parts;
    if (fileSize <= pieceSize || pieceSize == 0)
        return CutOutcome::TooSmall;
    if (!TakesTextRoute(inputPath)) {
        CutBinary(inputPath, fileSize, pieceSize, parts);
        return CutOutcome::Done;
    }
    // A marked file is shorter once converted: the parts come from the text, not the file.
    const textio::Text text = textio::LoadText(std::filesystem::path(inputPath));
    const std::string_view content = textio::UpToFirstNul(text);
    const auto textPieceSize = static_cast<std::int64_t>(content.size()) / parts;
    if (textPieceSize == 0)
        return CutOutcome::TooSmall;
    SizeCutter cutter(content, textPieceSize, parts);
    SavePieces(inputPath, cutter);
    return CutOutcome::Done;
}

} // namespace brasvel::split
