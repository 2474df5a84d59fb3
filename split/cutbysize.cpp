#include "split/cut.h"
#include "split/piececursor.h"
#include "split/piecename.h"
#include "split/pieceset.h"

#include "platform/pathtext.h"

#include "textio/textsource.h"

#include <limits>
#include <memory>

namespace brasvel::split
{

namespace
{

// Pieces of pieceSize bytes, one more where a piece, judged on its own, ends on a lead byte and the Text goes
// on; piece number maxPieces takes all the rest. An empty Text gives one empty piece. Returns the number of
// pieces.
std::int64_t CutIntoPieces(PieceCursor& text, PieceSet& pieces, std::int64_t pieceSize,
                           std::int64_t maxPieces)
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
    return number;
}

using Pieces = std::unique_ptr<PieceSet>;

void TellCount(const CutOptions& options, std::int64_t count)
{
    if (options.pieceCount)
        *options.pieceCount = count;
}

// The pieces that `cut(length)` makes of a Text of the file's own bytes that ends at `length`, its first
// NUL. Text files seldom hold one, so the whole file is cut while the first NUL is looked for on a second
// thread; a cut that went past one is made again.
template <typename Cut> Pieces CutFileBytes(textio::TextSource& text, Cut cut)
{
    textio::TextSource::LengthLookout lookout(text);
    Pieces pieces = cut(text.FileBytesLength());
    if (const std::int64_t length = lookout.Get(); length != text.FileBytesLength())
        pieces = cut(length);
    return pieces;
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
        return CutOutcome::TooSmall;
    if (!CutsAsText(inputPath, options.route)) {
        const std::int64_t count =
            fileSize / pieceSize + (options.remainderApart && fileSize % pieceSize ? 1 : 0);
        CutBinary(inputPath, fileSize, pieceSize, count, sink);
        TellCount(options, count);
        return CutOutcome::Done;
    }
    platform::Progress progress(sink, 0);
    textio::TextSource source{platform::PathFromText(inputPath), &progress};
    progress.SetTotal(source.FileSize());
    textio::ReadText(source, [&](textio::TextSource& text) {
        const auto cut = [&](std::int64_t length) {
            auto pieces = std::make_unique<PieceSet>(inputPath);
            PieceCursor cursor(text, length);
            // No limit on the count: the remainder is a piece of its own and nothing is dropped.
            TellCount(options,
                      CutIntoPieces(cursor, *pieces, pieceSize, std::numeric_limits<std::int64_t>::max()));
            return pieces;
        };
        // A converted Text ends at its first NUL as it is read.
        const Pieces pieces = text.IsFileBytes() ? CutFileBytes(text, cut) : cut(0);
        pieces->Commit();
    });
    progress.Finish();
    return CutOutcome::Done;
}

CutOutcome CutIntoParts(std::string_view inputPath, std::int64_t fileSize, std::int64_t parts,
                        platform::ProgressSink* sink, const CutOptions& options)
{
    const std::int64_t pieceSize = fileSize / parts;
    if (fileSize <= pieceSize || pieceSize == 0)
        return CutOutcome::TooSmall;
    if (!CutsAsText(inputPath, options.route)) {
        CutBinary(inputPath, fileSize, pieceSize, parts, sink);
        TellCount(options, parts);
        return CutOutcome::Done;
    }
    platform::Progress progress(sink, 0);
    textio::TextSource source{platform::PathFromText(inputPath), &progress};
    return textio::ReadText(source, [&](textio::TextSource& text) {
        // A marked file is shorter once converted: the parts come from the text, not the file.
        const auto cut = [&](std::int64_t length) -> Pieces {
            const std::int64_t textPieceSize = length / parts;
            if (textPieceSize == 0)
                return nullptr;
            auto pieces = std::make_unique<PieceSet>(inputPath);
            PieceCursor cursor(text, length);
            TellCount(options, CutIntoPieces(cursor, *pieces, textPieceSize, parts));
            return pieces;
        };
        Pieces pieces;
        progress.SetBase(0);
        if (text.IsFileBytes()) {
            progress.SetTotal(text.FileSize());
            pieces = CutFileBytes(text, cut);
        } else {
            // Two passes over the file: one counts the converted Text, one cuts it.
            progress.SetTotal(2 * text.FileSize());
            const std::int64_t length = text.LengthToFirstNul();
            progress.SetBase(text.FileSize());
            pieces = cut(length);
        }
        if (!pieces)
            return CutOutcome::TooSmall;
        pieces->Commit();
        progress.Finish();
        return CutOutcome::Done;
    });
}

} // namespace brasvel::split
