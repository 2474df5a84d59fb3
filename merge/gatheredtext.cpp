/*
 * Keeps gathered bytes in a 1 MiB string and moves them to a ScratchFile when an append would
 * overflow it. Size, Truncate and Save treat the m_flushed file bytes followed by the buffer as
 * one text.
 */
#include "merge/gatheredtext.h"

#include <algorithm>

namespace brasvel::merge
{

namespace
{
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
}

GatheredText::GatheredText() = default;
GatheredText::~GatheredText() = default;

void GatheredText::Clear()
{
    m_file.reset();
    m_flushed = 0;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

void GatheredText::Append(std::string_view bytes)
{
    if (m_buffer.size() + bytes.size() > kBufferSize) {
        Flush();
        // After the flush, bytes of a whole buffer or more go straight to the file, so the buffer
        // never exceeds kBufferSize.
        if (bytes.size() >= kBufferSize) {
            m_file->Append(bytes.data(), bytes.size());
            m_flushed += static_cast<std::int64_t>(bytes.size());
            return;
        }
    }
    m_buffer.append(bytes);
}

void GatheredText::Flush()
{
    if (!m_file)
        m_file = std::make_unique<platform::ScratchFile>();
    m_file->Append(m_buffer.data(), m_buffer.size());
    m_flushed += static_cast<std::int64_t>(m_buffer.size());
    m_buffer.clear();
}

void GatheredText::Truncate(std::int64_t size)
{
    // With 10 bytes flushed and 5 buffered, Truncate(12) keeps 2 buffered bytes.
    if (size >= m_flushed) {
        m_buffer.resize(std::min(m_buffer.size(), static_cast<std::size_t>(size - m_flushed)));
    } else {
        // A cut inside the flushed part empties the buffer and shortens the file. m_file exists
        // here because size < m_flushed.
        m_buffer.clear();
        m_file->Truncate(size);
        m_flushed = size;
    }
}

void GatheredText::Save(const std::filesystem::path& fileName, platform::ProgressSink* sink)
{
    platform::Progress progress(sink, Size());
    platform::OutputFile out(fileName);
    if (m_file)
        m_file->CopyTo(out, m_flushed, &progress);
    out.Write(m_buffer.data(), m_buffer.size());
    out.Commit();
    progress.Finish();
}

} // namespace brasvel::merge
