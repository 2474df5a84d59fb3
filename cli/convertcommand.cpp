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
    textio::ConvertFile(platform::PathFromText(request.file), output.Path(), &sink);
    output.Deliver(sink);
    return kSuccess;
}

} // namespace brasvel::cli
