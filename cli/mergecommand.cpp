/*
 * Runs the merge command. It checks the arguments, wraps every input in a SpooledInput so that
 * each one, standard input too, is read through a path, and writes through an OutputTarget.
 * Without --markers the files are joined by MergePlain. With markers, every file's encoding is
 * found, one file decides the encoding all the others must share, START and END are converted into
 * it, and the spans between them are gathered after the first file's mark and saved. Deliver comes
 * only after the core has written the output path.
 */
#include "cli/commands.h"
#include "cli/fileencoding.h"
#include "cli/messages.h"
#include "cli/outputtarget.h"
#include "cli/spooledinput.h"
#include "cli/translation.h"

#include "merge/gather.h"
#include "merge/gatheredtext.h"
#include "merge/plainmerge.h"
#include "platform/pathtext.h"

#include <algorithm>
#include <memory>

namespace brasvel::cli
{

int RunMerge(const Request& request, WorkSink& sink)
{
    if (std::count_if(request.files.begin(), request.files.end(), IsStandardInput) > 1)
        throw UsageError(_("merge: standard input (-) can be read only once"));
    // When given, --markers holds START at index 0 and END at index 1; both must have text.
    if (!request.markers.empty() && (request.markers[0].empty() || request.markers[1].empty()))
        throw UsageError(_("merge: --markers needs a START and an END that are not empty"));
    OutputTarget output(request.output, request.output);
    // The marker merge reads a file twice (its encoding first, then its spans) and by its size.
    const auto reads = request.markers.empty() ? SpooledInput::Reads::Once : SpooledInput::Reads::Repeatedly;
    std::vector<std::unique_ptr<SpooledInput>> inputs;
    std::vector<std::filesystem::path> files;
    for (const std::string& file : request.files) {
        // The SpooledInput objects stay alive in inputs until the function returns, while files
        // holds only their paths.
        inputs.push_back(std::make_unique<SpooledInput>(file, reads, sink));
        files.push_back(inputs.back()->Path());
    }
    if (request.markers.empty()) {
        merge::MergePlain(files, output.Path(), &sink);
        output.Deliver(sink);
        return kSuccess;
    }
    // The spans keep their encoding, so all the files must share one: the first file's, or where that is
    // ASCII only, the first that is more.
    std::vector<textio::FileEncoding> encodings;
    for (const std::filesystem::path& file : files)
        encodings.push_back(EncodingOfInput(platform::TextOfPath(file), sink));
    // Example: ASCII, ASCII, UTF-16 gives decides = 2; when every file is ASCII the loop stops at
    // the last one.
    std::size_t decides = 0;
    while (decides + 1 < encodings.size() && encodings[decides].ascii)
        ++decides;
    const textio::FileEncoding& encoding = encodings[decides];
    for (std::size_t i = 0; i < encodings.size(); ++i) {
        if (!Compatible(encodings[i], encoding))
            throw UsageError(Format(_("merge: {1} is {2}, but {3} is {4}; --markers keeps the encoding, so "
                                      "convert one of them first"),
                                    {Quoted(request.files[i]), EncodingName(encodings[i]),
                                     Quoted(request.files[decides]), EncodingName(encoding)}));
    }
    // The markers are converted into the deciding file's encoding, and that file is the one named
    // if a marker cannot be written in it.
    const std::string start = ArgumentIn("START", request.markers[0], encoding, request.files[decides]);
    const std::string end = ArgumentIn("END", request.markers[1], encoding, request.files[decides]);
    merge::GatheredText gathered;
    // The first file's mark, if it has one, begins the output.
    const std::string_view marks[] = {{}, "\xFF\xFE", "\xEF\xBB\xBF"};
    // The first file's mark value indexes the table directly, and value 0 selects the empty view,
    // so a file without a mark adds nothing.
    const std::string_view mark = marks[encodings.front().mark];
    gathered.Append(mark);
    merge::GatherSpansFromFiles(files, start, end, gathered, &sink, &encodings);
    // A size equal to the mark's length means no span was added. Comparing with the mark's size
    // rather than zero keeps the check right for files that begin with a mark.
    if (gathered.Size() == static_cast<std::int64_t>(mark.size()))
        throw WorkFailed(_("no span from the start marker to the end marker was found, nothing written"));
    gathered.Save(output.Path(), &sink);
    output.Deliver(sink);
    return kSuccess;
}

} // namespace brasvel::cli
