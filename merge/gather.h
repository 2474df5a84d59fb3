#pragma once
// The marker merge's gathering: every span from a start marker through the next end marker.

#include "merge/gatheredtext.h"
#include "platform/progress.h"
#include "textio/textsource.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace brasvel::merge
{

// Appends to `out`, file after file and in text order, every span of each file's Text (as LoadText makes it)
// that runs from an occurrence of `start` through the next occurrence of `end` found from the first byte
// after that start. A start with no end after it ends the file. Occurrences that begin on the second byte of
// a double-byte character do not count. Both markers must be non-empty. Reads each file in bounded blocks;
// spans of any size go to `out`, which is not emptied here. Throws FileOpenError, StreamReadError for a
// file (the spans of the files before it stay in `out`), FileCreateError, StreamWriteError for `out`;
// OperationCancelled when `progress`, told the bytes read of all the files, says stop.
// With `ownEncodings` (what EncodingOfFile said of each file, in order), each file's Text is its own bytes,
// never converted, searched after its mark on the characters of its encoding.
void GatherSpansFromFiles(const std::vector<std::filesystem::path>& files, std::string_view start,
                          std::string_view end, GatheredText& out, platform::ProgressSink* progress = nullptr,
                          const std::vector<textio::FileEncoding>* ownEncodings = nullptr);

} // namespace brasvel::merge
