#pragma once
// The marker merge's gathering: every span from a start marker through the next end marker.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brasvel::merge
{

// Appends to `out`, in text order, every span of `text` that runs from an occurrence of `start` through the
// next occurrence of `end` found from the first byte after that start. A start with no end after it ends the
// text. Occurrences that begin on the second byte of a double-byte character do not count. Both markers must
// be non-empty. Linear in the text.
void GatherSpans(std::string_view text, std::string_view start, std::string_view end, std::string& out);

// LoadText of each file in order, gathered into `out` (which is not emptied here). Throws what LoadText
// throws (FileOpenError, StreamReadError); the spans of the files before the failing one stay in `out`.
void GatherSpansFromFiles(const std::vector<std::filesystem::path>& files, std::string_view start,
                          std::string_view end, std::string& out);

} // namespace brasvel::merge
