#include "split/linecuts.h"

#include <algorithm>
#include <cstring>

namespace brasvel::split
{

void LineCutsBySize::Feed(std::string_view bytes)
{
    if (m_form != textio::CharacterForm::CodePage) {
        FeedCharacters(bytes);
        return;
    }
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

// UTF-8 and UTF-16: the block holds whole characters, so a character cut at the piece's end is all in it.
void LineCutsBySize::FeedCharacters(std::string_view bytes)
{
    const bool utf16 = m_form == textio::CharacterForm::Utf16;
    const std::int64_t begin = m_fed;
    const auto size = static_cast<std::int64_t>(bytes.size());
    for (std::int64_t scanned = 0;;) {
        const std::int64_t full = m_pieceStart + m_pieceSize - begin;
        const std::int64_t stop = std::min(full, size);
        if (stop > scanned) {
            const std::string_view scan =
                bytes.substr(static_cast<std::size_t>(scanned), static_cast<std::size_t>(stop - scanned));
            std::size_t lineEnd = 0;
            if (utf16) {
                lineEnd = textio::EndOfLastUtf16LineBreak(scan);
            } else if (const std::size_t lf = scan.rfind('\n'); lf != std::string_view::npos) {
                lineEnd = lf + 1;
            }
            if (lineEnd)
                m_lineEnd = begin + scanned + static_cast<std::int64_t>(lineEnd);
            // A UTF-16 unit cut by `stop` is looked at again.
            scanned = utf16 ? stop & ~std::int64_t{1} : stop;
        }
        if (stop == size)
            break;
        std::int64_t cut = begin + full;
        if (m_lineEnd > m_pieceStart) {
            cut = m_lineEnd;
        } else {
            const std::size_t start = textio::CharacterStartAt(bytes, static_cast<std::size_t>(full), m_form);
            if (start != static_cast<std::size_t>(full)) {
                cut = begin + static_cast<std::int64_t>(start);
                if (cut <= m_pieceStart)
                    cut = begin + static_cast<std::int64_t>(textio::CharacterEndFrom(bytes, start, m_form));
            }
        }
        m_cuts.push_back(cut);
        m_pieceStart = cut;
        m_lineEnd = -1;
    }
    m_fed += size;
}

std::vector<std::int64_t> LineCutsBySize::Cuts(std::int64_t length) &&
{
    // A double-byte character that made a piece of its own may have ended the Text.
    while (!m_cuts.empty() && m_cuts.back() >= length)
        m_cuts.pop_back();
    return std::move(m_cuts);
}

LineCutsIntoParts::LineCutsIntoParts(std::int64_t length, std::int64_t parts, textio::CharacterForm form)
    : m_length(length), m_parts(parts), m_share(length / parts), m_form(form)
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
        // A line end at `target` or later is a line break that begins at target - (its size) or later.
        const auto breakSize = static_cast<std::int64_t>(textio::LineBreakSize(m_form));
        const std::int64_t from = std::max(target - breakSize - begin, std::int64_t{0});
        if (from >= static_cast<std::int64_t>(bytes.size()))
            return;
        std::size_t lf = std::string_view::npos;
        if (m_form == textio::CharacterForm::Utf16) {
            lf = textio::FindUtf16LineBreak(bytes, static_cast<std::size_t>(from));
        } else if (const void* hit = std::memchr(bytes.data() + from, '\n',
                                                 bytes.size() - static_cast<std::size_t>(from))) {
            lf = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data());
        }
        if (lf == std::string_view::npos)
            return;
        const std::int64_t cut = begin + static_cast<std::int64_t>(lf) + breakSize;
        if (cut >= m_length)
            m_done = true;
        else
            m_cuts.push_back(cut);
    }
}

} // namespace brasvel::split
