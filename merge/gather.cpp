#include "merge/gather.h"

#include "textio/textwindow.h"

namespace brasvel::merge
{

namespace
{

void GatherSpans(textio::TextSource& text, std::string_view start, std::string_view end, GatheredText& out)
{
    bool inSpan = false;
    textio::TextWindow window(text, [&](std::string_view bytes) {
        if (inSpan)
            out.Append(bytes);
    });
    for (std::int64_t position = 0;;) {
        const std::int64_t spanStart = window.Find(start, position);
        if (spanStart < 0)
            return;
        window.PassUpTo(spanStart);
        inSpan = true;
        const std::int64_t gathered = out.Size();
        const std::int64_t endAt = window.Find(end, spanStart + static_cast<std::int64_t>(start.size()));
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
                          std::string_view end, GatheredText& out)
{
    for (const auto& file : files) {
        textio::TextSource source(file);
        const std::int64_t before = out.Size();
        textio::ReadText(source, [&](textio::TextSource& text) {
            // A second reading of the file starts where the first began.
            out.Truncate(before);
            GatherSpans(text, start, end, out);
        });
    }
}

} // namespace brasvel::merge
