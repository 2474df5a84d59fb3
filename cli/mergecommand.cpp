#include "cli/argumenttext.h"
#include "cli/commands.h"
#include "cli/messages.h"

#include "merge/gather.h"
#include "merge/gatheredtext.h"
#include "merge/plainmerge.h"

namespace brasvel::cli
{

int RunMerge(const Request& request, WorkSink& sink)
{
    const std::vector<std::filesystem::path> files(request.files.begin(), request.files.end());
    if (request.markers.empty()) {
        merge::MergePlain(files, request.output, &sink);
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
    gathered.Save(request.output, &sink);
    return kSuccess;
}

} // namespace brasvel::cli
