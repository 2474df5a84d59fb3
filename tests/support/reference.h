#pragma once
// The in-memory way of loading, cutting and gathering a Text, kept to judge the streaming code by: the whole
// file is read, decoded and cut at once.

#include "textio/text.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brasvel::reference
{

// The file read whole, then converted by its mark: UTF-16, UTF-8 (marked or not)
// when well-formed, else the bytes after the mark.
textio::Text LoadText(const std::filesystem::path& fileName);
// The same for the bytes of a file given in memory.
textio::Text DecodeFileBytes(std::string_view file);

// Pieces of pieceSize (+1 where the piece alone ends on a lead byte and the text goes on) until the text runs
// out; at most maxPieces, the last allowed one taking all the rest. An empty text gives one empty piece.
std::vector<std::string_view> CutTextBySize(std::string_view text, std::int64_t pieceSize,
                                            std::int64_t maxPieces);

// The text before the first occurrence of the marker on a character, then each occurrence up to the next;
// the last piece runs to the text's end. Empty when there is no occurrence.
std::vector<std::string_view> CutTextAtMarker(std::string_view text, std::string_view marker);

// Every span from `start` through the next `end` found after it, on characters, appended to `out`.
void GatherSpans(std::string_view text, std::string_view start, std::string_view end, std::string& out);

// The pieces of a text-route split of a file with these bytes;
// `value` is the piece size or the number of parts. TooSmall and not-found give no pieces.
enum class SplitMode { BySize, IntoParts, AtMarker };
std::vector<std::string> SplitText(std::string_view file, SplitMode mode, std::int64_t value,
                                   std::string_view marker);

} // namespace brasvel::reference
