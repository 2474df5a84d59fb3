#pragma once
// Reading files as Text (with byte-order-mark detection and conversion) and writing Text to files.

#include "platform/progress.h"
#include "textio/text.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace brasvel::textio
{

// The byte-order mark found at the start of a file.
enum TextEncoding : std::uint8_t {
    teNone = 0,  // no mark; also every file of fewer than two bytes
    teUtf16 = 1, // FF FE, UTF-16 little-endian
    teUtf8 = 2,  // EF BB BF
};

// The file's content as Text, every byte of it: UTF-16 (marked) converted; UTF-8 (marked or not)
// converted when well-formed; anything else, and UTF-8 that is not well-formed, the bytes after the mark.
// Tells `progress` the bytes read. Throws FileOpenError, StreamReadError, OperationCancelled.
Text LoadText(const std::filesystem::path& fileName, platform::ProgressSink* progress = nullptr);

// Makes `text`, NULs and all, the whole content of the file, without a mark, safely:
// on failure the file keeps its old content. Tells `progress` the bytes written. Throws FileCreateError,
// StreamWriteError, OperationCancelled.
void SaveText(const std::filesystem::path& fileName, std::string_view text,
              platform::ProgressSink* progress = nullptr);

// Writes the Text of `fileName`, as LoadText reads it, to `target`, as SaveText writes it, reading and
// writing in bounded blocks: a file that is its own Text is copied. Nothing is put in place until the
// conversion has reached the end and told `progress` its losses (throwing there stops it); a target written
// directly (a pipe) gets no byte before that is known. Tells `progress` the bytes read. Throws FileOpenError,
// FileCreateError, StreamReadError, StreamWriteError, OperationCancelled.
void ConvertFile(const std::filesystem::path& fileName, const std::filesystem::path& target,
                 platform::ProgressSink* progress = nullptr);

// The size of an existing file in bytes. Throws FileOpenError.
std::int64_t FileSizeOf(const std::filesystem::path& fileName);

} // namespace brasvel::textio
