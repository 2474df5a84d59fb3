#pragma once
// Find and replace on a text read in blocks, and on a file to a file: the bytes ReplaceOccurrences gives for
// the whole text, in memory bounded by a block and the old string.

#include "platform/progress.h"
#include "textio/characterform.h"
#include "textio/textsource.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace brasvel::replace
{

// Fed a text block by block, in blocks of any size, hands `sink` in order exactly the bytes that
// ReplaceOccurrences gives for the whole text with the same strings and form. It holds back only what an
// occurrence straddling two blocks needs: up to the old string's length less one byte, and whether the byte
// after them is a second byte.
class StreamReplacer
{
public:
    using Sink = std::function<void(std::string_view bytes)>;

    StreamReplacer(std::string_view oldString, std::string_view newString, Sink sink,
                   textio::CharacterForm form = textio::CharacterForm::CodePage);

    // The next bytes of the text.
    void Feed(std::string_view bytes);
    // The text has ended: hands on what was held back. Nothing may be fed afterwards.
    void Finish();
    // The occurrences replaced so far. It counts one before the sink gets any byte of its replacement.
    std::int64_t Count() const { return m_count; }

private:
    // Replaces in `bytes`, which follow what was handed on, and hands on all of them but those an occurrence
    // not yet whole may begin on (none when `last`); returns where those begin.
    std::size_t Scan(std::string_view bytes, bool last);

    std::string m_old;
    std::string m_new;
    Sink m_sink;
    textio::CharacterForm m_form;
    std::string m_held;          // bytes fed but not handed on, shorter than the old string
    bool m_heldOnTrail = false;  // the first of them is a second byte (judged since the last occurrence)
    std::int64_t m_position = 0; // the text's position of the first of them
    std::int64_t m_count = 0;
};

// Replaces the occurrences in the file's own bytes (a mark stays as it is, and no occurrence begins in it;
// `encoding` is what EncodingOfFile said of the file) and writes the result to `target` safely, reading
// and writing in bounded blocks. Returns the number of occurrences; with none, nothing is written and the
// target is not even opened. Tells `progress` the bytes of the file read and stops (OperationCancelled)
// when it says so. Throws FileOpenError, FileCreateError, StreamReadError, StreamWriteError.
std::int64_t ReplaceInFile(const std::filesystem::path& fileName, const std::filesystem::path& target,
                           std::string_view oldString, std::string_view newString,
                           const textio::FileEncoding& encoding, platform::ProgressSink* progress = nullptr);

} // namespace brasvel::replace
