#include "split/cut.h"
#include "split/linecuts.h"
#include "split/piececursor.h"
#include "split/pieceset.h"

#include "platform/pathtext.h"

#include "textio/textsource.h"

#include <cstring>
#include <limits>
#include <vector>

namespace brasvel::split
{

namespace
{

// Feeds the Text to `cuts` and returns its length. In UTF-8 and UTF-16 each block fed holds whole
// characters: the bytes of one cut at a block's end wait for the next.
template <typename Cuts> std::int64_t FeedText(textio::TextSource& text, Cuts& cuts)
{
    const textio::CharacterForm form = text.Form();
    std::vector<char> block(text.BlockSize() + 4);
    std::int64_t length = 0;
    std::size_t held = 0;
    for (;;) {
        const std::size_t got = text.Read(block.data() + held, text.BlockSize());
        held += got;
        const std::size_t whole = form == textio::CharacterForm::CodePage
                                      ? held
                                      : textio::WholeCharacters({block.data(), held}, form, got == 0);
        if (whole > 0)
            cuts.Feed({block.data(), whole});
        length += static_cast<std::int64_t>(whole);
        std::memmove(block.data(), block.data() + whole, held - whole);
        held -= whole;
        if (got == 0)
            return length;
    }
}

// Writes the pieces that end at `cuts` and the last one, from the Text's first byte, and commits them.
void WritePieces(textio::TextSource& text, std::string_view inputPath, const std::vector<std::int64_t>& cuts,
                 const CutOptions& options)
{
    text.Rewind();
    PieceSet pieces(inputPath, options);
    PieceCursor cursor(text);
    std::int64_t at = 0;
    for (const std::int64_t cut : cuts) {
        cursor.MoveInto(pieces.Next(), cut - at);
        at = cut;
    }
    cursor.MoveInto(pieces.Next(), std::numeric_limits<std::int64_t>::max());
    pieces.Commit();
    if (options.pieceCount)
        *options.pieceCount = static_cast<std::int64_t>(cuts.size()) + 1;
}

} // namespace

CutOutcome CutLinesBySize(std::string_view inputPath, std::int64_t fileSize, std::int64_t pieceSize,
                          platform::ProgressSink* sink, const CutOptions& options)
{
    if (fileSize <= pieceSize)
        return options.wholeWhenSmall ? CutWhole(inputPath, fileSize, sink, options) : CutOutcome::TooSmall;
    platform::Progress progress(sink, 0);
    textio::TextSource source = OpenTextToCut(inputPath, options, progress);
    // One pass finds the cuts, a second writes the pieces.
    progress.SetTotal(2 * source.FileSize());
    textio::ReadText(source, [&](textio::TextSource& text) {
        progress.SetBase(0);
        LineCutsBySize cuts(pieceSize, text.Form());
        const std::int64_t length = FeedText(text, cuts);
        progress.SetBase(text.FileSize());
        WritePieces(text, inputPath, std::move(cuts).Cuts(length), options);
    });
    progress.Finish();
    return CutOutcome::Done;
}

CutOutcome CutLinesIntoParts(std::string_view inputPath, std::int64_t fileSize, std::int64_t parts,
                             platform::ProgressSink* sink, const CutOptions& options)
{
    if (parts == 1 && options.wholeWhenSmall)
        return CutWhole(inputPath, fileSize, sink, options);
    if (fileSize <= fileSize / parts || fileSize / parts == 0)
        return CutOutcome::TooSmall;
    platform::Progress progress(sink, 0);
    textio::TextSource source = OpenTextToCut(inputPath, options, progress);
    // The length first (a pass of its own for a converted Text), then the cuts, then the pieces.
    const std::int64_t passes = source.IsFileBytes() ? 2 : 3;
    progress.SetTotal(passes * source.FileSize());
    const CutOutcome outcome = textio::ReadText(source, [&](textio::TextSource& text) {
        progress.SetBase(0);
        const std::int64_t length = text.Length();
        if (length / parts == 0)
            return CutOutcome::TooSmall;
        progress.SetBase(text.IsFileBytes() ? 0 : text.FileSize());
        LineCutsIntoParts cuts(length, parts, text.Form());
        FeedText(text, cuts);
        progress.SetBase((text.IsFileBytes() ? 1 : 2) * text.FileSize());
        WritePieces(text, inputPath, std::move(cuts).Cuts(), options);
        return CutOutcome::Done;
    });
    progress.Finish();
    return outcome;
}

} // namespace brasvel::split
