#include "cli/commands.h"
#include "cli/fileencoding.h"
#include "cli/messages.h"
#include "cli/outputtarget.h"
#include "cli/spooledinput.h"
#include "cli/translation.h"

#include "platform/pathtext.h"
#include "replace/streamreplace.h"
#include "textio/textsource.h"

namespace brasvel::cli
{

int RunReplace(const Request& request, WorkSink& sink)
{
    if (request.oldString.empty())
        throw UsageError(_("replace: OLD must not be empty"));
    const bool piped = IsStandardInput(request.file);
    if (piped && request.output.empty())
        throw UsageError(_("replace: reading standard input (-), it needs -o OUTPUT"));
    // Whether the text is UTF-8 may show only at its end, and the replace reads it again from its start.
    const SpooledInput input(request.file,
                             piped ? SpooledInput::Reads::Repeatedly : SpooledInput::Reads::Once, sink);
    // The file keeps its encoding: the strings are put into it, and its bytes are never converted.
    const textio::FileEncoding encoding = EncodingOfInput(platform::TextOfPath(input.Path()), sink);
    const std::string oldString = ArgumentIn("OLD", request.oldString, encoding, request.file);
    const std::string newString = ArgumentIn("NEW", request.newString, encoding, request.file);
    OutputTarget output(request.output, request.file);
    const std::int64_t count =
        replace::ReplaceInFile(input.Path(), output.Path(), oldString, newString, encoding, &sink);
    // Nothing to replace is nothing to do: the file is not written again.
    if (count == 0)
        throw WorkFailed(
            Format(_("{1}: {2} does not occur, nothing written"), {request.file, Quoted(request.oldString)}));
    output.Deliver(sink);
    if (!request.quiet) {
        sink.Line().Clear();
        Say(Format(Plural("{1}: {2} occurrence replaced", "{1}: {2} occurrences replaced",
                          static_cast<unsigned long>(count)),
                   {request.file, std::to_string(count)}));
    }
    return kSuccess;
}

} // namespace brasvel::cli
