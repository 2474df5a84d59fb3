#pragma once
// The text that the marker merge gathers, kept in a nameless temporary file once it outgrows a buffer.

#include "platform/file.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace brasvel::merge
{

class GatheredText
{
public:
    GatheredText();
    ~GatheredText();

    bool Empty() const { return Size() == 0; }
    std::int64_t Size() const { return m_flushed + static_cast<std::int64_t>(m_buffer.size()); }
    void Clear();
    // Throws FileCreateError, StreamWriteError (the temporary folder is full or unwritable).
    void Append(std::string_view bytes);
    // Drops everything from `size` on.
    void Truncate(std::int64_t size);
    // Writes the whole text as the content of `fileName`, as SaveText does, telling
    // `progress` the bytes written. Throws FileCreateError, StreamWriteError, StreamReadError,
    // OperationCancelled.
    void Save(const std::filesystem::path& fileName, platform::ProgressSink* progress = nullptr);

private:
    void Flush();

    std::unique_ptr<platform::ScratchFile> m_file; // made when the buffer first overflows
    std::int64_t m_flushed = 0;                    // bytes in m_file
    std::string m_buffer;                          // the bytes after them
};

} // namespace brasvel::merge
