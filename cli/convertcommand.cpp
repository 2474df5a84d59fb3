#include "cli/commands.h"
#include "cli/messages.h"

#include "platform/pathtext.h"
#include "textio/textfile.h"

namespace brasvel::cli
{

int RunConvert(const Request& request, WorkSink& sink)
{
    const std::string& output = request.output.empty() ? request.file : request.output;
    const textio::Text text = textio::LoadText(platform::PathFromText(request.file), &sink);
    textio::SaveText(platform::PathFromText(output), text, &sink);
    return kSuccess;
}

} // namespace brasvel::cli
