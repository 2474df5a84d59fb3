#include "cli/commands.h"
#include "cli/fileencoding.h"
#include "cli/inputcopy.h"
#include "cli/manifest.h"
#include "cli/messages.h"
#include "cli/sha256.h"
#include "cli/size.h"
#include "cli/translation.h"

#include "platform/file.h"
#include "platform/pathtext.h"
#include "split/cut.h"
#include "split/piecename.h"
#include "textio/textfile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace brasvel::cli
{

namespace
{

// FILE.sha256, part of the set: the finished pieces are read back before any is put in place, so the
// digests are of what is on disk, and the list goes in place with the pieces or not at all.
split::Companion Checksums(const std::string& input, int digits, WorkSink& sink)
{
    return {platform::PathFromText(input + ".sha256"),
            [&input, digits, &sink](const split::FinishedPieces& pieces, platform::OutputFile& out) {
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
                    const std::string line = ManifestLine(
                        {digest.HexDigest(),
                         platform::TextOfPath(split::PieceFileName(input, number, digits).filename())});
                    out.Write(line.data(), line.size());
                }
                progress.Finish();
            }};
}

// What the pieces are named after: FILE, or NAME for standard input, in DIR when --output-dir gives one.
std::string PiecesName(const Request& request)
{
    const bool fromInput = request.file == "-";
    std::string name = fromInput ? *request.name : request.file;
    if (!request.outputDir)
        return name;
    const std::filesystem::path folder = platform::PathFromText(*request.outputDir);
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    if (!std::filesystem::exists(status))
        throw WorkFailed(Format(_("{1}: no such folder"), {*request.outputDir}));
    if (!std::filesystem::is_directory(status))
        throw WorkFailed(Format(_("{1}: not a folder"), {*request.outputDir}));
    return platform::TextOfPath(folder / platform::PathFromText(name).filename());
}

// FILE - and the options that go with it.
void CheckInputOptions(const Request& request)
{
    const bool fromInput = request.file == "-";
    if (fromInput && !request.name)
        throw UsageError(_("split: reading standard input (-) needs --name NAME for the pieces"));
    if (!fromInput && request.name)
        throw UsageError(_("split: --name is for standard input (FILE -); pieces of a file take its name"));
    if (fromInput && request.parts)
        throw UsageError(_("split: --parts needs the size in advance, which standard input has not; "
                           "give --size"));
    if (request.name && platform::PathFromText(*request.name).filename().empty())
        throw UsageError(Format(_("split: --name: {1} names no file"), {Quoted(*request.name)}));
    if (request.name && request.outputDir && platform::PathFromText(*request.name).has_parent_path())
        throw UsageError(_("split: --output-dir and a --name with a folder exclude each other"));
}

// --verbose: the names of the pieces written, and of the list.
void ListPieces(const Request& request, const std::string& named, std::int64_t count, WorkSink& sink)
{
    if (!request.verbose)
        return;
    sink.Line().Clear();
    for (std::int64_t number = 1; number <= count; ++number)
        WriteLine(stdout, platform::TextOfPath(split::PieceFileName(named, number, request.digits)));
    if (request.checksums)
        WriteLine(stdout, named + ".sha256");
}

} // namespace

int RunSplit(const Request& request, WorkSink& sink)
{
    const int modes = request.size.has_value() + request.parts.has_value() + request.marker.has_value();
    if (modes == 0)
        throw UsageError(_("split: give one of --size, --parts or --marker"));
    if (modes > 1)
        throw UsageError(_("split: --size, --parts and --marker exclude each other"));
    if (request.text && request.binary)
        throw UsageError(_("split: --text and --binary exclude each other"));
    if (request.marker && request.lines)
        throw UsageError(_("split: --lines goes with --size or --parts, not with --marker"));
    if (request.marker && request.binary)
        throw UsageError(_("split: --marker cuts text; it does not go with --binary"));
    if (request.lines && request.binary)
        throw UsageError(_("split: --lines cuts text; it does not go with --binary"));
    std::optional<std::int64_t> pieceSize;
    if (request.size && !(pieceSize = ParseSize(*request.size)))
        throw UsageError(Format(_("split: invalid size {1} (a positive number of bytes, optionally followed by K, M, G, "
                                  "KB, MB or GB)"),
                                {Quoted(*request.size)}));
    if (request.parts && *request.parts <= 0)
        throw UsageError(_("split: --parts needs a positive number"));
    CheckInputOptions(request);

    const std::string named = PiecesName(request);
    const bool fromInput = request.file == "-";
    split::CutOptions options;
    // The extension that chooses the route is the one the pieces take.
    options.route = request.text               ? split::Route::Text
                    : request.binary           ? split::Route::Bytes
                    : split::CutsAsText(named) ? split::Route::Text
                                               : split::Route::Bytes;
    options.piecesName = named;
    options.digits = request.digits;
    // A file of one piece or less is that piece: a script gets its set whatever the size.
    options.wholeWhenSmall = true;
    std::int64_t count = 0;
    options.pieceCount = &count;
    if (request.checksums)
        options.companion = Checksums(named, request.digits, sink);
    if (fromInput && pieceSize && !request.lines && options.route == split::Route::Bytes) {
        const std::unique_ptr<platform::InputFile> in = platform::InputFile::StandardInput();
        split::CutStreamBySize(*in, named, *pieceSize, &sink, options);
        ListPieces(request, named, count, sink);
        return kSuccess;
    }
    // The text routes read a file's start for its encoding and the bytes around each cut: standard input
    // is cut from a copy.
    std::optional<InputCopy> copy;
    if (fromInput)
        copy.emplace(platform::PathFromText(named), sink);
    const std::string& input = fromInput ? copy->Path() : request.file;
    const std::string shown = fromInput ? std::string(_("standard input")) : request.file;
    const std::int64_t fileSize =
        fromInput ? copy->Size() : textio::FileSizeOf(platform::PathFromText(input));
    // Text is cut on the characters of the file's own encoding, and converted never.
    std::string marker;
    if (request.lines || request.marker || options.route == split::Route::Text) {
        options.ownEncoding = EncodingOfInput(input, sink);
        if (request.marker)
            marker = ArgumentIn("--marker", *request.marker, *options.ownEncoding, shown);
    }
    // A command line that asks for pieces of a size gets none larger, on the byte route too.
    options.remainderApart = true;
    options.noneLarger = true;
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
        // By size, and in one part, a small file is one piece: only more parts than bytes come here.
        throw WorkFailed(Format(_("{1}: too small for {2} parts, nothing to cut"),
                                {shown, std::to_string(*request.parts)}));
    case split::CutOutcome::MarkerNotFound:
        throw WorkFailed(Format(_("{1}: the marker does not occur, nothing to cut"), {shown}));
    case split::CutOutcome::Done:
        break;
    }
    ListPieces(request, named, count, sink);
    return kSuccess;
}

} // namespace brasvel::cli
