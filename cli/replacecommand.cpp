#include "cli/commands.h"
#include "cli/fileencoding.h"
#include "cli/messages.h"
#include "cli/outputtarget.h"

#include "platform/pathtext.h"
#include "replace/streamreplace.h"
#include "textio/textsource.h"

namespace brasvel::cli
{

int RunReplace(const Request& request, WorkSink& sink)
{
    if (request.oldString.empty())
        throw UsageError("replace: OLD must not be empty");
    // The file keeps its encoding: the strings are put into it, and its bytes are never converted.
    const textio::FileEncoding encoding = EncodingOfInput(request.file, sink);
    const std::string oldString = ArgumentIn("OLD", request.oldString, encoding, request.file);
    const std::string newString = ArgumentIn("NEW", request.newString, encoding, request.file);
    OutputTarget output(request.output, request.file);
    const std::int64_t count = replace::ReplaceInFile(platform::PathFromText(request.file), output.Path(),
                                                      oldString, newString, encoding, &sink);
    // Nothing to replace is nothing to do: the file is not written again.
    if (count == 0)
        throw WorkFailed(request.file + ": " + Quoted(request.oldString) +
                         " does not occur, nothing written");
    output.Deliver(sink);
    if (!request.quiet) {
        sink.Line().Clear();
        Say(request.file + ": " + std::to_string(count) + (count == 1 ? " occurrence" : " occurrences") +
            " replaced");
    }
    return kSuccess;
}

} // namespace brasvel::cli
