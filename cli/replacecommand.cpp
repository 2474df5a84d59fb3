#include "cli/commands.h"
#include "cli/fileencoding.h"
#include "cli/messages.h"
#include "cli/outputtarget.h"

#include "platform/pathtext.h"
#include "replace/replace.h"
#include "textio/textfile.h"
#include "textio/textsource.h"

#include <algorithm>

namespace brasvel::cli
{

namespace
{

// The whole file as it is.
std::string ReadOwnBytes(const std::string& file, const textio::FileEncoding& encoding, WorkSink& sink)
{
    platform::Progress progress(&sink, 0);
    textio::TextSource source(platform::PathFromText(file), encoding, &progress);
    progress.SetTotal(source.FileSize());
    std::string bytes(static_cast<std::size_t>(source.FileSize()), '\0');
    std::size_t used = 0;
    while (used < bytes.size()) {
        const std::size_t got = source.Read(bytes.data() + used, bytes.size() - used);
        if (got == 0)
            break;
        used += got;
    }
    bytes.resize(used);
    progress.Finish();
    return bytes;
}

} // namespace

int RunReplace(const Request& request, WorkSink& sink)
{
    if (request.oldString.empty())
        throw UsageError("replace: OLD must not be empty");
    // The file keeps its encoding: the strings are put into it, and its bytes are never converted.
    const textio::FileEncoding encoding = EncodingOfInput(request.file, sink);
    const std::string oldString = ArgumentIn("OLD", request.oldString, encoding, request.file);
    const std::string newString = ArgumentIn("NEW", request.newString, encoding, request.file);
    OutputTarget output(request.output, request.file);
    const std::string bytes = ReadOwnBytes(request.file, encoding, sink);
    const auto mark = static_cast<std::size_t>(std::min<std::int64_t>(encoding.MarkLength(), bytes.size()));
    std::int64_t count = 0;
    const std::string replaced =
        bytes.substr(0, mark) + replace::ReplaceOccurrences(std::string_view(bytes).substr(mark), oldString,
                                                            newString, &sink, &count, encoding.form);
    // Nothing to replace is nothing to do: the file is not written again.
    if (count == 0)
        throw WorkFailed(request.file + ": " + Quoted(request.oldString) +
                         " does not occur, nothing written");
    textio::SaveText(output.Path(), replaced, &sink);
    output.Deliver(sink);
    if (!request.quiet) {
        sink.Line().Clear();
        Say(request.file + ": " + std::to_string(count) + (count == 1 ? " occurrence" : " occurrences") +
            " replaced");
    }
    return kSuccess;
}

} // namespace brasvel::cli
