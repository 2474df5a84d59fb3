#include "split/cut.h"
#include "split/piececursor.h"
#include "split/piecename.h"
#include "split/pieceset.h"

#include "textio/textsource.h"

#include <limits>

namespace brasvel::split
{

namespace
{

bool TakesTextRoute(std::string_view inputPath)
{
    return IsTextExtension(ExtensionOf(inputPath));
}

// Pieces of pieceSize bytes, one more where a piece, judged on its own, ends on a lead byte and the Text goes
// on; piece number maxPieces takes all the rest. An empty Text gives one empty piece.
void CutIntoPieces(PieceCursor& text, PieceSet& pieces, std::int64_t pieceSize, std::int64_t maxPieces)
{
    std::int64_t number = 0;
    do {
        platform::OutputFile& piece = pieces.Next();
        text.BeginPiece();
        if (++number == maxPieces) {
            text.MoveInto(piece, std::numeric_limits<std::int64_t>::max());
            break;
        }
        text.MoveInto(piece, pieceSize);
        if (text.EndsOnLeadByte() && !text.AtEnd())
            text.MoveInto(piece, 1);
    } while (!text.AtEnd());
    pieces.Commit();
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
    textio::TextSource source{std::filesystem::path(inputPath)};
    textio::ReadText(source, [&](textio::TextSource& text) {
        PieceSet pieces(inputPath);
        PieceCursor cursor(text);
        // No limit on the count: the remainder is a piece of its own and nothing is dropped.
        CutIntoPieces(cursor, pieces, pieceSize, std::numeric_limits<std::int64_t>::max());
    });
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
    textio::TextSource source{std::filesystem::path(inputPath)};
    return textio::ReadText(source, [&](textio::TextSource& text) {
        // A marked file is shorter once converted: the parts come from the text, not the file.
        const std::int64_t textPieceSize = text.LengthToFirstNul() / parts;
        if (textPieceSize == 0)
            return CutOutcome::TooSmall;
        PieceSet pieces(inputPath);
        PieceCursor cursor(text);
        CutIntoPieces(cursor, pieces, textPieceSize, parts);
        return CutOutcome::Done;
    });
}

} // namespace brasvel::split
