#include "cli/argumenttext.h"
#include "cli/commands.h"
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
    const textio::Text start = ArgumentText("START", request.markers[0], sink.Report());
    const textio::Text end = ArgumentText("END", request.markers[1], sink.Report());
    merge::GatheredText gathered;
    merge::GatherSpansFromFiles(files, start, end, gathered, &sink);
    if (gathered.Empty())
        throw WorkFailed("no span from the start marker to the end marker was found, nothing written");
    gathered.Save(output, &sink);
    return kSuccess;
}

} // namespace brasvel::cli
