#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/outputtarget.h"
#include "cli/spooledinput.h"
#include "cli/translation.h"

#include "textio/textfile.h"

namespace brasvel::cli
{

int RunConvert(const Request& request, WorkSink& sink)
{
    const bool piped = IsStandardInput(request.file);
    if (piped && request.output.empty())
        throw UsageError(_("convert: reading standard input (-), it needs -o OUTPUT"));
    OutputTarget output(request.output, request.file);
    // Whether the text is UTF-8 may show only at its end, and the conversion reads it again from its start.
    const SpooledInput input(request.file,
                             piped ? SpooledInput::Reads::Repeatedly : SpooledInput::Reads::Once, sink);
    textio::ConvertFile(input.Path(), output.Path(), &sink);
    output.Deliver(sink);
    return kSuccess;
}

} // namespace brasvel::cli
