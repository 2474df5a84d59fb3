#include "split/textcutter.h"

#include <algorithm>

namespace brasvel::split
{

SizeCutter::SizeCutter(std::string_view text, std::int64_t pieceSize, std::int64_t maxPieces)
    : m_text(text), m_pieceSize(static_cast<std::size_t>(pieceSize)), m_piecesLeft(maxPieces)
{
}

std::optional<std::string_view> SizeCutter::Next()
{
    if (m_started && m_next >= m_text.size())
        return std::nullopt;
    m_started = true;
    const std::size_t start = m_next;
    if (m_piecesLeft <= 1) {
        m_next = m_text.size();
        return m_text.substr(start);
    }
    --m_piecesLeft;
    std::size_t end = start + std::min(m_pieceSize, m_text.size() - start);
    // Judged on the piece alone: it begins on a character boundary, since the one before did not end
    // inside a character.
    const std::string_view piece = m_text.substr(start, end - start);
    if (!piece.empty() && end < m_text.size() &&
        textio::ByteKindAt(piece, piece.size() - 1) == textio::ByteKind::Lead)
        ++end;
    m_next = end;
    return m_text.substr(start, end - start);
}

MarkerCutter::MarkerCutter(std::string_view text, std::string_view marker)
    : m_text(text), m_marker(marker), m_end(textio::UpToFirstNul(text).size()), m_search(text)
{
    m_occurrence = m_search.Find(m_marker, 0);
    m_done = m_occurrence == std::string_view::npos;
}

std::optional<std::string_view> MarkerCutter::Next()
{
    if (m_done)
        return std::nullopt;
    const std::size_t start = m_start;
    if (m_occurrence != std::string_view::npos) {
        m_start = m_occurrence;
        m_occurrence = m_search.Find(m_marker, m_start + m_marker.size());
        return m_text.substr(start, m_start - start);
    }
    m_done = true;
    // The text ends at its first NUL, which may lie before the last occurrence.
    return m_text.substr(start, start < m_end ? m_end - start : 0);
}

} // namespace brasvel::split
