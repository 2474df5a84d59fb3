#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/outputtarget.h"

#include "platform/pathtext.h"
#include "textio/textfile.h"

namespace brasvel::cli
{

int RunConvert(const Request& request, WorkSink& sink)
{
    OutputTarget output(request.output, request.file);
    const textio::Text text = textio::LoadText(platform::PathFromText(request.file), &sink);
    textio::SaveText(output.Path(), text, &sink);
    output.Deliver(sink);
    return kSuccess;
}

} // namespace brasvel::cli
