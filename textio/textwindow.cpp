/*
 * Keeps a sliding window of a TextSource's Text in one buffer. Find searches the bytes held and
 * refuses hits that do not begin a character. When no hit is left, ReadMore hands the bytes it
 * drops to the sink, keeps the tail where a match could still start, and appends the next block.
 * m_passed marks how far the sink has been fed.
 */
#include "textio/textwindow.h"

#include <algorithm>
#include <cstring>

namespace brasvel::textio
{

TextWindow::TextWindow(TextSource& source, Sink sink)
    : m_source(source), m_sink(std::move(sink)), m_buffer(source.BlockSize())
{
}

std::int64_t TextWindow::Find(std::string_view needle, std::int64_t from)
{
    if (needle.empty())
        return -1;
    const auto length = static_cast<std::int64_t>(needle.size());
    for (;;) {
        const std::string_view held(m_buffer.data(), m_size);
        const std::int64_t start = std::max(from, m_offset);
        for (std::int64_t at = start; at + length <= End();) {
            const std::size_t hit = FindFrom(held, needle, static_cast<std::size_t>(at - m_offset));
            if (hit == std::string_view::npos)
                break;
            const std::int64_t position = m_offset + static_cast<std::int64_t>(hit);
            if (BeginsCharacter(hit, position))
                return position;
            // A refused hit is skipped by one byte. Hits only rise, so the boundary questions keep
            // their increasing order.
            at = m_offset + static_cast<std::int64_t>(hit) + 1;
        }
        // No occurrence begins before the last length - 1 bytes held.
        from = std::max(from, End() - length + 1);
        // For example, with length 3 and End() at 100, a match starting at 98 or later needs bytes
        // not yet held, so the bytes before 98 can go. The min keeps keepFrom within what is held
        // when `from` lies beyond it.
        if (!ReadMore(std::min(from, End())))
            return -1;
    }
}

bool TextWindow::BeginsCharacter(std::size_t index, std::int64_t position)
{
    switch (m_source.Form()) {
    case CharacterForm::Utf8:
        return true;
    case CharacterForm::Utf16:
        return position % 2 == 0;
    case CharacterForm::CodePage:
        break;
    }
    return !m_boundaries.IsTrail(index);
}

void TextWindow::PassUpTo(std::int64_t position)
{
    if (position <= m_passed)
        return;
    m_sink(std::string_view(m_buffer.data() + (m_passed - m_offset),
                            static_cast<std::size_t>(position - m_passed)));
    m_passed = position;
}

void TextWindow::PassAll()
{
    do
        PassUpTo(End());
    while (ReadMore(End()));
}

bool TextWindow::ReadMore(std::int64_t keepFrom)
{
    if (m_exhausted)
        return false;
    PassUpTo(keepFrom);
    const auto dropped = static_cast<std::size_t>(keepFrom - m_offset);
    // This must be asked before m_boundaries is replaced. The answer, whether the first kept byte
    // is a second byte, seeds the new window's boundaries.
    const bool keptStartsOnTrail = m_boundaries.IsTrail(dropped);
    const std::size_t kept = m_size - dropped;
    const std::size_t block = m_source.BlockSize();
    if (m_buffer.size() < kept + block)
        m_buffer.resize(kept + block);
    // The source and target ranges overlap, so memmove is needed rather than memcpy.
    std::memmove(m_buffer.data(), m_buffer.data() + dropped, kept);
    const std::size_t got = m_source.Read(m_buffer.data() + kept, block);
    m_boundaries = CharBoundaries(std::string_view(m_buffer.data(), kept + got), keptStartsOnTrail);
    m_offset = keepFrom;
    m_size = kept + got;
    // Once a read gives nothing, every later call returns false without reading again.
    m_exhausted = got == 0;
    return got > 0;
}

} // namespace brasvel::textio
