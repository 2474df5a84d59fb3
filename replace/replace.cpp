/*
 * Replaces occurrences in a text held whole. The unchanged stretches and the new strings are
 * appended to a result reserved at the text's size.
 */
#include "replace/replace.h"

#include "textio/charactersearch.h"

namespace brasvel::replace
{

textio::Text ReplaceOccurrences(std::string_view text, std::string_view oldString, std::string_view newString,
                                platform::ProgressSink* sink, std::int64_t* count, textio::CharacterForm form)
{
    if (count)
        *count = 0;
    if (oldString.empty())
        return textio::Text(text);
    platform::Progress progress(sink, static_cast<std::int64_t>(text.size()));
    textio::Text result;
    result.reserve(text.size());
    textio::CharacterSearch search(text, form);
    std::size_t rest = 0;
    // Each search resumes right after the last occurrence, and RestartAt treats that point as a
    // fresh start, so occurrences never overlap. Example: replacing aa in aaaa finds two
    // occurrences, at 0 and 2.
    for (std::size_t hit; (hit = search.Find(oldString, rest)) != std::string_view::npos;) {
        result.append(text.substr(rest, hit - rest));
        result.append(newString);
        rest = hit + oldString.size();
        search.RestartAt(rest);
        if (count)
            ++*count;
        progress.Tell(static_cast<std::int64_t>(rest));
    }
    result.append(text.substr(rest));
    progress.Finish();
    return result;
}

} // namespace brasvel::replace
