#include "cli/commands.h"
#include "cli/fileencoding.h"
#include "cli/messages.h"

#include "merge/gather.h"
#include "merge/gatheredtext.h"
#include "merge/plainmerge.h"
#include "platform/pathtext.h"

#include <algorithm>

namespace brasvel::cli
{

int RunMerge(const Request& request, WorkSink& sink)
{
    std::vector<std::filesystem::path> files(request.files.size());
    std::transform(request.files.begin(), request.files.end(), files.begin(), platform::PathFromText);
    const std::filesystem::path output = platform::PathFromText(request.output);
    if (request.markers.empty()) {
        merge::MergePlain(files, output, &sink);
        return kSuccess;
    }
    if (request.markers[0].empty() || request.markers[1].empty())
        throw UsageError("merge: --markers needs a START and an END that are not empty");
    // The spans keep their encoding, so all the files must share one: the first file's, or where that is
    // ASCII only, the first that is more.
    std::vector<textio::FileEncoding> encodings;
    for (const std::string& file : request.files)
        encodings.push_back(EncodingOfInput(file, sink));
    std::size_t decides = 0;
    while (decides + 1 < encodings.size() && encodings[decides].ascii)
        ++decides;
    const textio::FileEncoding& encoding = encodings[decides];
    for (std::size_t i = 0; i < encodings.size(); ++i) {
        if (!Compatible(encodings[i], encoding))
            throw UsageError("merge: " + Quoted(request.files[i]) + " is " + EncodingName(encodings[i]) +
                             ", but " + Quoted(request.files[decides]) + " is " + EncodingName(encoding) +
                             "; --markers keeps the encoding, so convert one of them first");
    }
    const std::string start = ArgumentIn("START", request.markers[0], encoding, request.files[decides]);
    const std::string end = ArgumentIn("END", request.markers[1], encoding, request.files[decides]);
    merge::GatheredText gathered;
    // The first file's mark, if it has one, begins the output.
    const std::string_view marks[] = {{}, "\xFF\xFE", "\xEF\xBB\xBF"};
    const std::string_view mark = marks[encodings.front().mark];
    gathered.Append(mark);
    merge::GatherSpansFromFiles(files, start, end, gathered, &sink, &encodings);
    if (gathered.Size() == static_cast<std::int64_t>(mark.size()))
        throw WorkFailed("no span from the start marker to the end marker was found, nothing written");
    gathered.Save(output, &sink);
    return kSuccess;
}

} // namespace brasvel::cli
