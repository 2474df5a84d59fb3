#include "merge/plainmerge.h"

#include "platform/file.h"

#include <memory>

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
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::unique_ptr<char[]> buffer;
    for (const auto& file : files) {
        platform::InputFile in(file);
        // The size a regular file has now goes by the kernel's copy; a pipe, a device or a file of /proc
        // (size 0) has more than its size tells, and so has a file that grows: the rest is read to the end.
        platform::CopyBytes(in, out, in.Size(), &progress);
        if (!buffer)
            buffer = std::make_unique_for_overwrite<char[]>(kBlock);
        while (const std::size_t got = in.Read(buffer.get(), kBlock)) {
            out.Write(buffer.get(), got);
            progress.Add(static_cast<std::int64_t>(got));
        }
    }
    out.Commit();
    progress.Finish();
}

} // namespace brasvel::merge
