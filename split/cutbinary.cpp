/*
 * Copies a file byte for byte into a set of pieces. The first count - 1 pieces take pieceSize
 * bytes each and the last takes what is left. The set is committed only after every piece is
 * written.
 */
#include "split/cut.h"
#include "split/pieceset.h"

#include "platform/file.h"
#include "platform/pathtext.h"

namespace brasvel::split
{

void CutBinary(std::string_view inputPath, std::int64_t fileSize, std::int64_t pieceSize, std::int64_t count,
               platform::ProgressSink* sink, const CutOptions& options)
{
    platform::InputFile input{platform::PathFromText(inputPath)};
    platform::Progress progress(sink, fileSize);
    PieceSet pieces(inputPath, options);
    std::int64_t left = fileSize;
    for (std::int64_t number = 1; number <= count; ++number) {
        // For example, with 10 bytes, pieceSize 4 and count 2, piece 1 gets 4 bytes and piece 2
        // the other 6.
        const std::int64_t size = number < count ? pieceSize : left;
        platform::CopyBytes(input, pieces.Next(), size, &progress);
        left -= size;
    }
    pieces.Commit();
    progress.Finish();
}

CutOutcome CutWhole(std::string_view inputPath, std::int64_t fileSize, platform::ProgressSink* sink,
                    const CutOptions& options)
{
    CutBinary(inputPath, fileSize, fileSize, 1, sink, options);
    if (options.pieceCount)
        *options.pieceCount = 1;
    return CutOutcome::Done;
}

} // namespace brasvel::split
