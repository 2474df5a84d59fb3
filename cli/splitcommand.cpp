#include "cli/commands.h"
#include "cli/fileencoding.h"
#include "cli/manifest.h"
#include "cli/messages.h"
#include "cli/sha256.h"
#include "cli/size.h"

#include "platform/file.h"
#include "platform/pathtext.h"
#include "split/cut.h"
#include "split/piecename.h"
#include "textio/textfile.h"

#include <cstdio>
#include <memory>

namespace brasvel::cli
{

namespace
{

// FILE.sha256, part of the set: the finished pieces are read back before any is put in place, so the
// digests are of what is on disk, and the list goes in place with the pieces or not at all.
split::Companion Checksums(const std::string& input, WorkSink& sink)
{
    return {platform::PathFromText(input + ".sha256"),
            [&input, &sink](const split::FinishedPieces& pieces, platform::OutputFile& out) {
                std::int64_t total = 0;
                for (std::int64_t number = 1; number <= pieces.Count(); ++number)
                    total += pieces.SizeOf(number);
                platform::Progress progress(&sink, total);
                constexpr std::size_t kBlock = std::size_t{1} << 20;
                const auto block = std::make_unique_for_overwrite<char[]>(kBlock);
                for (std::int64_t number = 1; number <= pieces.Count(); ++number) {
                    Sha256 digest;
                    std::int64_t at = 0;
                    while (const std::size_t got = pieces.ReadAt(number, at, block.get(), kBlock)) {
                        digest.Add(block.get(), got);
                        progress.Add(static_cast<std::int64_t>(got));
                        at += static_cast<std::int64_t>(got);
                    }
                    const std::string line =
                        ManifestLine({digest.HexDigest(),
                                      platform::TextOfPath(split::PieceFileName(input, number).filename())});
                    out.Write(line.data(), line.size());
                }
                progress.Finish();
            }};
}

} // namespace

int RunSplit(const Request& request, WorkSink& sink)
{
    const int modes = request.size.has_value() + request.parts.has_value() + request.marker.has_value();
    if (modes == 0)
        throw UsageError("split: give one of --size, --parts or --marker");
    if (modes > 1)
        throw UsageError("split: --size, --parts and --marker exclude each other");
    if (request.text && request.binary)
        throw UsageError("split: --text and --binary exclude each other");
    if (request.marker && request.lines)
        throw UsageError("split: --lines goes with --size or --parts, not with --marker");
    if (request.marker && request.binary)
        throw UsageError("split: --marker cuts text; it does not go with --binary");
    if (request.lines && request.binary)
        throw UsageError("split: --lines cuts text; it does not go with --binary");
    std::optional<std::int64_t> pieceSize;
    if (request.size && !(pieceSize = ParseSize(*request.size)))
        throw UsageError("split: invalid size " + Quoted(*request.size) +
                         " (a positive number of bytes, optionally followed by K, M, G, KB, MB or GB)");
    if (request.parts && *request.parts <= 0)
        throw UsageError("split: --parts needs a positive number");

    const std::string& input = request.file;
    const std::int64_t fileSize = textio::FileSizeOf(platform::PathFromText(input));
    std::int64_t count = 0;
    split::CutOptions options;
    options.route = request.text     ? split::Route::Text
                    : request.binary ? split::Route::Bytes
                                     : split::Route::ByExtension;
    // Text is cut on the characters of the file's own encoding, and converted never.
    std::string marker;
    if (request.lines || request.marker || split::CutsAsText(input, options.route)) {
        options.ownEncoding = EncodingOfInput(input, sink);
        if (request.marker)
            marker = ArgumentIn("--marker", *request.marker, *options.ownEncoding, input);
    }
    // A command line that asks for pieces of a size gets none larger, on the byte route too.
    options.remainderApart = true;
    options.noneLarger = true;
    options.pieceCount = &count;
    if (request.checksums)
        options.companion = Checksums(input, sink);
    split::CutOutcome outcome;
    if (pieceSize)
        outcome = request.lines ? split::CutLinesBySize(input, fileSize, *pieceSize, &sink, options)
                                : split::CutBySize(input, fileSize, *pieceSize, &sink, options);
    else if (request.parts)
        outcome = request.lines ? split::CutLinesIntoParts(input, fileSize, *request.parts, &sink, options)
                                : split::CutIntoParts(input, fileSize, *request.parts, &sink, options);
    else
        outcome = split::CutByString(input, marker, &sink, options);

    switch (outcome) {
    case split::CutOutcome::TooSmall:
        throw WorkFailed(input + ": " +
                         (pieceSize ? "not larger than the piece size, nothing to cut"
                                    : "too small for " + std::to_string(*request.parts) +
                                          (*request.parts == 1 ? " part" : " parts") + ", nothing to cut"));
    case split::CutOutcome::MarkerNotFound:
        throw WorkFailed(input + ": the marker does not occur, nothing to cut");
    case split::CutOutcome::Done:
        break;
    }
    if (request.verbose) {
        sink.Line().Clear();
        for (std::int64_t number = 1; number <= count; ++number)
            WriteLine(stdout, platform::TextOfPath(split::PieceFileName(input, number)));
        if (request.checksums)
            WriteLine(stdout, input + ".sha256");
    }
    return kSuccess;
}

} // namespace brasvel::cli
