#include "split/cut.h"
#include "split/piececursor.h"
#include "split/piecename.h"
#include "split/pieceset.h"

#include "platform/pathtext.h"

#include "textio/textsource.h"

#include <limits>

namespace brasvel::split
{

namespace
{

// Pieces of pieceSize bytes, and the rest of the character where a piece would end inside one (in the code
// page one more byte where a piece, judged on its own, ends on a lead byte) and the Text goes on; or, when
// `noneLarger`, pieces that end at the last character boundary within pieceSize. Piece number maxPieces
// takes all the rest. An empty Text gives one empty piece. Returns the number of pieces.
std::int64_t CutIntoPieces(PieceCursor& text, PieceSet& pieces, std::int64_t pieceSize,
                           std::int64_t maxPieces, bool noneLarger = false)
{
    std::int64_t number = 0;
    do {
        platform::OutputFile& piece = pieces.Next();
        text.BeginPiece();
        if (++number == maxPieces) {
            text.MoveInto(piece, std::numeric_limits<std::int64_t>::max());
            break;
        }
        if (noneLarger) {
            const std::int64_t whole = text.WholeCharactersWithin(pieceSize);
            if (whole == 0)
                throw PieceSmallerThanCharacter("a piece of " + std::to_string(pieceSize) +
                                                (pieceSize == 1 ? " byte" : " bytes") +
                                                " cannot hold a character of the text");
            text.MoveInto(piece, whole);
            continue;
        }
        text.MoveInto(piece, pieceSize);
        if (const std::int64_t rest = text.RestOfCharacter())
            text.MoveInto(piece, rest);
    } while (!text.AtEnd());
    return number;
}

void TellCount(const CutOptions& options, std::int64_t count)
{
    if (options.pieceCount)
        *options.pieceCount = count;
}

} // namespace

bool CutsAsText(std::string_view inputPath, Route route)
{
    return route == Route::ByExtension ? IsTextExtension(ExtensionOf(inputPath)) : route == Route::Text;
}

CutOutcome CutBySize(std::string_view inputPath, std::int64_t fileSize, std::int64_t pieceSize,
                     platform::ProgressSink* sink, const CutOptions& options)
{
    if (fileSize <= pieceSize)
        return options.wholeWhenSmall ? CutWhole(inputPath, fileSize, sink, options) : CutOutcome::TooSmall;
    if (!CutsAsText(inputPath, options.route)) {
        const std::int64_t count =
            fileSize / pieceSize + (options.remainderApart && fileSize % pieceSize ? 1 : 0);
        CutBinary(inputPath, fileSize, pieceSize, count, sink, options);
        TellCount(options, count);
        return CutOutcome::Done;
    }
    platform::Progress progress(sink, 0);
    textio::TextSource source = OpenTextToCut(inputPath, options, progress);
    progress.SetTotal(source.FileSize());
    textio::ReadText(source, [&](textio::TextSource& text) {
        PieceSet pieces(inputPath, options);
        PieceCursor cursor(text);
        // No limit on the count: the remainder is a piece of its own and nothing is dropped.
        TellCount(options, CutIntoPieces(cursor, pieces, pieceSize, std::numeric_limits<std::int64_t>::max(),
                                         options.noneLarger && text.IsFileBytes()));
        pieces.Commit();
    });
    progress.Finish();
    return CutOutcome::Done;
}

CutOutcome CutIntoParts(std::string_view inputPath, std::int64_t fileSize, std::int64_t parts,
                        platform::ProgressSink* sink, const CutOptions& options)
{
    if (parts == 1 && options.wholeWhenSmall)
        return CutWhole(inputPath, fileSize, sink, options);
    const std::int64_t pieceSize = fileSize / parts;
    if (fileSize <= pieceSize || pieceSize == 0)
        return CutOutcome::TooSmall;
    if (!CutsAsText(inputPath, options.route)) {
        CutBinary(inputPath, fileSize, pieceSize, parts, sink, options);
        TellCount(options, parts);
        return CutOutcome::Done;
    }
    platform::Progress progress(sink, 0);
    textio::TextSource source = OpenTextToCut(inputPath, options, progress);
    return textio::ReadText(source, [&](textio::TextSource& text) {
        // A marked file is shorter once converted: the parts come from the text, not the file. Converted,
        // it takes two passes over the file: one counts the Text, one cuts it.
        progress.SetBase(0);
        progress.SetTotal((text.IsFileBytes() ? 1 : 2) * text.FileSize());
        const std::int64_t textPieceSize = text.Length() / parts;
        if (textPieceSize == 0)
            return CutOutcome::TooSmall;
        progress.SetBase(text.IsFileBytes() ? 0 : text.FileSize());
        PieceSet pieces(inputPath, options);
        PieceCursor cursor(text);
        TellCount(options, CutIntoPieces(cursor, pieces, textPieceSize, parts));
        pieces.Commit();
        progress.Finish();
        return CutOutcome::Done;
    });
}

} // namespace brasvel::split
