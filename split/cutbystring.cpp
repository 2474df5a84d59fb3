#include "split/cut.h"
#include "split/piececursor.h"
#include "split/piecewriter.h"

#include "platform/pathtext.h"

#include "textio/textwindow.h"

namespace brasvel::split
{

namespace
{

// Piece k runs from occurrence k - 1 of the marker (the Text's start for k = 1) to occurrence k; the last
// piece runs to the Text's end. The pieces are written on a second thread while the search goes on.
CutOutcome CutAtMarker(textio::TextSource& text, std::string_view inputPath, std::string_view marker,
                       const CutOptions& options, std::int64_t& count)
{
    PieceWriter pieces(inputPath, options);
    textio::TextWindow window(text, [&](std::string_view bytes) { pieces.Write(bytes); });

    // A name that cannot take piece 1 matters only once the marker is found: its error waits in the writer.
    pieces.Next();
    count = 1;
    // A mark held in the Text stays in piece 1: no occurrence begins inside it.
    std::int64_t occurrence = window.Find(marker, text.MarkInText());
    if (occurrence < 0)
        return CutOutcome::MarkerNotFound;

    for (; occurrence >= 0;
         occurrence = window.Find(marker, occurrence + static_cast<std::int64_t>(marker.size()))) {
        pieces.ThrowError();
        window.PassUpTo(occurrence);
        pieces.Next();
        ++count;
    }
    window.PassAll();
    pieces.Commit();
    return CutOutcome::Done;
}

} // namespace

CutOutcome CutByString(std::string_view inputPath, std::string_view marker, platform::ProgressSink* sink,
                       const CutOptions& options)
{
    if (marker.empty())
        return CutOutcome::MarkerNotFound;
    platform::Progress progress(sink, 0);
    textio::TextSource source = OpenTextToCut(inputPath, options, progress);
    progress.SetTotal(source.FileSize());
    std::int64_t count = 0;
    const CutOutcome outcome = textio::ReadText(source, [&](textio::TextSource& text) {
        return CutAtMarker(text, inputPath, marker, options, count);
    });
    if (outcome == CutOutcome::Done && options.pieceCount)
        *options.pieceCount = count;
    progress.Finish();
    return outcome;
}

} // namespace brasvel::split
