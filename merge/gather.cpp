/*
 * Gathers marker spans into a GatheredText. GatherSpansFromFiles sizes one progress over all files
 * and opens each as a TextSource. It hands each source through ReadText to GatherSpans, which
 * walks a TextWindow from each start marker to the next end marker. The window's pass-through
 * callback appends only the bytes it passes while a span is open.
 */
#include "merge/gather.h"

#include "textio/textwindow.h"

namespace brasvel::merge
{

namespace
{

// The sizes of the files together, as far as they can be taken now; a file that cannot fails when read.
std::int64_t TotalSize(const std::vector<std::filesystem::path>& files)
{
    std::int64_t total = 0;
    for (const auto& file : files) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        if (!ec)
            total += static_cast<std::int64_t>(size);
    }
    return total;
}

void GatherSpans(textio::TextSource& text, std::string_view start, std::string_view end, GatheredText& out)
{
    // The callback appends only while inSpan is set. It is set after passing up to spanStart, so
    // the start marker and everything through the end marker are appended.
    bool inSpan = false;
    textio::TextWindow window(text, [&](std::string_view bytes) {
        if (inSpan)
            out.Append(bytes);
    });
    for (std::int64_t position = text.MarkInText();;) {
        const std::int64_t spanStart = window.Find(start, position);
        if (spanStart < 0)
            return;
        window.PassUpTo(spanStart);
        inSpan = true;
        const std::int64_t gathered = out.Size();
        const std::int64_t endAt = window.Find(end, spanStart + static_cast<std::int64_t>(start.size()));
        // A start with no end cuts out whatever this span appended, back to the size recorded
        // before it.
        if (endAt < 0) {
            out.Truncate(gathered);
            return;
        }
        position = endAt + static_cast<std::int64_t>(end.size());
        window.PassUpTo(position);
        inSpan = false;
    }
}

} // namespace

void GatherSpansFromFiles(const std::vector<std::filesystem::path>& files, std::string_view start,
                          std::string_view end, GatheredText& out, platform::ProgressSink* sink,
                          const std::vector<textio::FileEncoding>* ownEncodings)
{
    platform::Progress progress(sink, TotalSize(files));
    std::int64_t before = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::filesystem::path& file = files[i];
        // Each file's progress is based on the sizes of the files before it, so the count runs
        // across the whole list.
        progress.SetBase(before);
        textio::TextSource source = ownEncodings ? textio::TextSource(file, (*ownEncodings)[i], &progress)
                                                 : textio::TextSource(file, &progress);
        before += source.FileSize();
        const std::int64_t gathered = out.Size();
        textio::ReadText(source, [&](textio::TextSource& text) {
            // A second reading of the file starts where the first began.
            out.Truncate(gathered);
            GatherSpans(text, start, end, out);
        });
    }
    progress.Finish();
}

} // namespace brasvel::merge
