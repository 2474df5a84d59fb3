#include "merge/plainmerge.h"

#include "platform/file.h"

namespace brasvel::merge
{

void MergePlain(const std::vector<std::filesystem::path>& files, const std::filesystem::path& output,
                platform::ProgressSink* sink)
{
    platform::OutputFile out(output);
    std::int64_t total = 0;
    for (const auto& file : files) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        total += ec ? 0 : static_cast<std::int64_t>(size);
    }
    platform::Progress progress(sink, total);
    for (const auto& file : files) {
        platform::InputFile in(file);
        platform::CopyBytes(in, out, in.Size(), &progress);
    }
    out.Commit();
    progress.Finish();
}

} // namespace brasvel::merge
