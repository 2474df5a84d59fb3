#include "cli/argumenttext.h"
#include "cli/commands.h"
#include "cli/messages.h"

#include "platform/pathtext.h"
#include "replace/replace.h"
#include "textio/textfile.h"

namespace brasvel::cli
{

int RunReplace(const Request& request, WorkSink& sink)
{
    if (request.oldString.empty())
        throw UsageError("replace: OLD must not be empty");
    const textio::Text oldString = ArgumentText("OLD", request.oldString, sink.Report());
    const textio::Text newString = ArgumentText("NEW", request.newString, sink.Report());
    const std::string& output = request.output.empty() ? request.file : request.output;
    const textio::Text text = textio::LoadText(platform::PathFromText(request.file), &sink);
    std::int64_t count = 0;
    const textio::Text replaced = replace::ReplaceOccurrences(text, oldString, newString, &sink, &count);
    textio::SaveText(platform::PathFromText(output), replaced, &sink);
    if (!request.quiet) {
        sink.Line().Clear();
        Say(request.file + ": " + std::to_string(count) + (count == 1 ? " occurrence" : " occurrences") +
            " replaced");
    }
    return kSuccess;
}

} // namespace brasvel::cli
