#include "merge/gather.h"

#include "textio/charactersearch.h"
#include "textio/textfile.h"

namespace brasvel::merge
{

void GatherSpans(std::string_view text, std::string_view start, std::string_view end, std::string& out)
{
    constexpr auto npos = std::string_view::npos;
    textio::CharacterSearch search(text);
    std::size_t position = 0;
    for (;;) {
        const std::size_t spanStart = search.Find(start, position);
        if (spanStart == npos)
            return;
        const std::size_t endAt = search.Find(end, spanStart + start.size());
        if (endAt == npos)
            return;
        position = endAt + end.size();
        out.append(text.substr(spanStart, position - spanStart));
    }
}

void GatherSpansFromFiles(const std::vector<std::filesystem::path>& files, std::string_view start,
                          std::string_view end, std::string& out)
{
    for (const auto& file : files)
        GatherSpans(textio::LoadText(file), start, end, out);
}

} // namespace brasvel::merge
