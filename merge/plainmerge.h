#pragma once
// The plain merge: files joined byte for byte.

#include <filesystem>
#include <vector>

namespace brasvel::merge
{

// Writes the bytes of every file, in order and unchanged, as the whole content of `output`. The output is
// written safely (replaced only when every byte is in) and the files are streamed in bounded blocks, so any
// size merges in little memory; a listed output is read with its old content. Throws FileOpenError or
// StreamReadError for a listed file, FileCreateError or StreamWriteError for the output; the output then
// keeps its old content.
void MergePlain(const std::vector<std::filesystem::path>& files, const std::filesystem::path& output);

} // namespace brasvel::merge
