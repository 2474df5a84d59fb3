#pragma once
// The plain merge: files joined byte for byte.

#include "platform/progress.h"

#include <filesystem>
#include <vector>

namespace brasvel::merge
{

// Writes the bytes of every file, in order and unchanged, as the whole content of `output`; each is read to
// its end, so a pipe or a file that tells no size (/proc) is merged whole. The output is
// written safely (replaced only when every byte is in) and the files are streamed in bounded blocks, so any
// size merges in little memory; a listed output is read with its old content. Throws FileOpenError or
// StreamReadError for a listed file, FileCreateError or StreamWriteError for the output; the output then
// keeps its old content; OperationCancelled when `progress`, told the bytes copied, says stop.
void MergePlain(const std::vector<std::filesystem::path>& files, const std::filesystem::path& output,
                platform::ProgressSink* progress = nullptr);

} // namespace brasvel::merge
