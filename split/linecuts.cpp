#include "split/linecuts.h"

#include <algorithm>
#include <cstring>

namespace brasvel::split
{

void LineCutsBySize::Feed(std::string_view bytes)
{
    const std::int64_t begin = m_fed;
    const auto size = static_cast<std::int64_t>(bytes.size());
    textio::CharBoundaries characters(bytes, m_nextIsTrail);
    for (std::int64_t scanned = 0;;) {
        // The first byte that does not fit in the piece; until it is read the piece may grow.
        const std::int64_t full = m_pieceStart + m_pieceSize - begin;
        const std::int64_t stop = std::min(full, size);
        if (stop > scanned) {
            const auto first = static_cast<std::size_t>(scanned);
            const std::size_t lf = bytes.substr(first, static_cast<std::size_t>(stop - scanned)).rfind('\n');
            if (lf != std::string_view::npos)
                m_lineEnd = begin + static_cast<std::int64_t>(first + lf) + 1;
            scanned = stop;
        }
        if (stop == size)
            break;
        // Piece starts are character starts, so the boundaries judged from the Text's start are the piece's.
        std::int64_t cut = begin + full;
        if (m_lineEnd > m_pieceStart)
            cut = m_lineEnd;
        else if (characters.IsTrail(static_cast<std::size_t>(full)))
            cut = cut - 1 > m_pieceStart ? cut - 1 : cut + 1;
        m_cuts.push_back(cut);
        m_pieceStart = cut;
        m_lineEnd = -1;
    }
    m_nextIsTrail = characters.IsTrail(bytes.size());
    m_fed += size;
}

std::vector<std::int64_t> LineCutsBySize::Cuts(std::int64_t length) &&
{
    // A double-byte character that made a piece of its own may have ended the Text.
    while (!m_cuts.empty() && m_cuts.back() >= length)
        m_cuts.pop_back();
    return std::move(m_cuts);
}

LineCutsIntoParts::LineCutsIntoParts(std::int64_t length, std::int64_t parts)
    : m_length(length), m_parts(parts), m_share(length / parts)
{
}

void LineCutsIntoParts::Feed(std::string_view bytes)
{
    const std::int64_t begin = m_fed;
    m_fed += static_cast<std::int64_t>(bytes.size());
    while (!m_done && static_cast<std::int64_t>(m_cuts.size()) < m_parts - 1) {
        const std::int64_t previous = m_cuts.empty() ? 0 : m_cuts.back();
        const std::int64_t target =
            std::max(static_cast<std::int64_t>(m_cuts.size() + 1) * m_share, previous + 1);
        // A line end at `target` or later is a line break at target - 1 or later.
        const std::int64_t from = std::max(target - 1 - begin, std::int64_t{0});
        if (from >= static_cast<std::int64_t>(bytes.size()))
            return;
        const void* lf =
            std::memchr(bytes.data() + from, '\n', bytes.size() - static_cast<std::size_t>(from));
        if (!lf)
            return;
        const std::int64_t cut = begin + (static_cast<const char*>(lf) - bytes.data()) + 1;
        if (cut >= m_length)
            m_done = true;
        else
            m_cuts.push_back(cut);
    }
}

} // namespace brasvel::split
