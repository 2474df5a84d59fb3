#include "cli/commands.h"
#include "cli/fileencoding.h"
#include "cli/messages.h"
#include "cli/outputtarget.h"

#include "merge/gather.h"
#include "merge/gatheredtext.h"
#include "merge/plainmerge.h"
#include "platform/file.h"
#include "platform/pathtext.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>

namespace brasvel::cli
{

namespace
{

// The marker merge reads a file twice (its encoding first, then its spans) and by its size: a pipe, or a
// file that tells no size (/proc), is first read to its end into a file of its own, removed afterwards.
class Spooled
{
public:
    Spooled(const std::filesystem::path& input, WorkSink& sink) : m_path(input)
    {
        std::error_code ec;
        if (std::filesystem::is_regular_file(input, ec) && std::filesystem::file_size(input, ec) > 0)
            return;
        platform::InputFile in(input);
        static std::atomic<unsigned> made{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("brasvel-merge-" + std::to_string(Process()) + "-" + std::to_string(made++));
        m_own = true;
        platform::OutputFile out(m_path);
        platform::Progress progress(&sink, 0);
        constexpr std::size_t kBlock = std::size_t{1} << 20;
        const auto buffer = std::make_unique_for_overwrite<char[]>(kBlock);
        while (const std::size_t got = in.Read(buffer.get(), kBlock)) {
            out.Write(buffer.get(), got);
            progress.Add(static_cast<std::int64_t>(got));
        }
        out.Commit();
    }
    ~Spooled()
    {
        std::error_code ec;
        if (m_own)
            std::filesystem::remove(m_path, ec);
    }
    Spooled(const Spooled&) = delete;
    Spooled& operator=(const Spooled&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    static unsigned long Process()
    {
#ifdef _WIN32
        return ::GetCurrentProcessId();
#else
        return static_cast<unsigned long>(::getpid());
#endif
    }

    std::filesystem::path m_path;
    bool m_own = false;
};

} // namespace

int RunMerge(const Request& request, WorkSink& sink)
{
    std::vector<std::filesystem::path> files(request.files.size());
    std::transform(request.files.begin(), request.files.end(), files.begin(), platform::PathFromText);
    OutputTarget output(request.output, request.output);
    if (request.markers.empty()) {
        merge::MergePlain(files, output.Path(), &sink);
        output.Deliver(sink);
        return kSuccess;
    }
    if (request.markers[0].empty() || request.markers[1].empty())
        throw UsageError("merge: --markers needs a START and an END that are not empty");
    // The spans keep their encoding, so all the files must share one: the first file's, or where that is
    // ASCII only, the first that is more.
    std::vector<std::unique_ptr<Spooled>> spooled;
    for (std::filesystem::path& file : files) {
        spooled.push_back(std::make_unique<Spooled>(file, sink));
        file = spooled.back()->Path();
    }
    std::vector<textio::FileEncoding> encodings;
    for (const std::filesystem::path& file : files)
        encodings.push_back(EncodingOfInput(platform::TextOfPath(file), sink));
    std::size_t decides = 0;
    while (decides + 1 < encodings.size() && encodings[decides].ascii)
        ++decides;
    const textio::FileEncoding& encoding = encodings[decides];
    for (std::size_t i = 0; i < encodings.size(); ++i) {
        if (!Compatible(encodings[i], encoding))
            throw UsageError("merge: " + Quoted(request.files[i]) + " is " + EncodingName(encodings[i]) +
                             ", but " + Quoted(request.files[decides]) + " is " + EncodingName(encoding) +
                             "; --markers keeps the encoding, so convert one of them first");
    }
    const std::string start = ArgumentIn("START", request.markers[0], encoding, request.files[decides]);
    const std::string end = ArgumentIn("END", request.markers[1], encoding, request.files[decides]);
    merge::GatheredText gathered;
    // The first file's mark, if it has one, begins the output.
    const std::string_view marks[] = {{}, "\xFF\xFE", "\xEF\xBB\xBF"};
    const std::string_view mark = marks[encodings.front().mark];
    gathered.Append(mark);
    merge::GatherSpansFromFiles(files, start, end, gathered, &sink, &encodings);
    if (gathered.Size() == static_cast<std::int64_t>(mark.size()))
        throw WorkFailed("no span from the start marker to the end marker was found, nothing written");
    gathered.Save(output.Path(), &sink);
    output.Deliver(sink);
    return kSuccess;
}

} // namespace brasvel::cli
