#include "split/cut.h"
#include "split/pieceset.h"

#include <algorithm>
#include <memory>

namespace brasvel::split
{

std::int64_t CutStreamBySize(platform::InputFile& input, std::string_view piecesName, std::int64_t pieceSize,
                             platform::ProgressSink* sink, const CutOptions& options)
{
    // The total is not known: the sink hears no figures, but is asked whether to stop.
    platform::Progress progress(sink, 0);
    PieceSet pieces(piecesName, options);
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    const auto block = std::make_unique_for_overwrite<char[]>(kBlock);
    platform::OutputFile* piece = &pieces.Next();
    std::int64_t count = 1;
    std::int64_t inPiece = 0;
    std::int64_t done = 0;
    while (const std::size_t got = input.Read(block.get(), kBlock)) {
        for (std::size_t at = 0; at < got;) {
            // A piece begins only when a byte is there for it: no empty piece at the end.
            if (inPiece == pieceSize) {
                piece = &pieces.Next();
                ++count;
                inPiece = 0;
            }
            const auto take = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(got - at), pieceSize - inPiece));
            piece->Write(block.get() + at, take);
            at += take;
            inPiece += static_cast<std::int64_t>(take);
        }
        done += static_cast<std::int64_t>(got);
        progress.Tell(done);
    }
    pieces.Commit();
    if (options.pieceCount)
        *options.pieceCount = count;
    return count;
}

} // namespace brasvel::split
