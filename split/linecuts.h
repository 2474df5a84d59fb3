#pragma once
// Where the splits that keep lines whole cut a Text, worked out from its bytes read front to back.

#include "textio/characterform.h"
#include "textio/text.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace brasvel::split
{

// The Text is fed front to back; in UTF-8 and UTF-16 each block holds whole characters (see WholeCharacters),
// in the code page any bytes. A line break is LF, in UTF-16 the unit 0A 00.

// By size: a piece ends after the last line break that fits in it; a piece without one ends before the
// first character that does not fit, or after it when that character is all the piece holds.
class LineCutsBySize
{
public:
    explicit LineCutsBySize(std::int64_t pieceSize,
                            textio::CharacterForm form = textio::CharacterForm::CodePage)
        : m_pieceSize(pieceSize), m_form(form)
    {
    }

    // The next bytes of the Text.
    void Feed(std::string_view bytes);
    // Where each piece but the last ends, for a Text of `length` bytes in all.
    std::vector<std::int64_t> Cuts(std::int64_t length) &&;

private:
    void FeedCharacters(std::string_view bytes);

    std::int64_t m_pieceSize;
    textio::CharacterForm m_form;
    std::int64_t m_fed = 0;
    std::int64_t m_pieceStart = 0;
    std::int64_t m_lineEnd = -1; // the last line end after m_pieceStart, if any
    bool m_nextIsTrail = false;
    std::vector<std::int64_t> m_cuts;
};

// Into parts: piece k ends at the first line end at or after k * (length div parts) past the end of piece
// k - 1.
class LineCutsIntoParts
{
public:
    // `length`: the Text's, which must be at least `parts`.
    LineCutsIntoParts(std::int64_t length, std::int64_t parts,
                      textio::CharacterForm form = textio::CharacterForm::CodePage);

    void Feed(std::string_view bytes);
    std::vector<std::int64_t> Cuts() && { return std::move(m_cuts); }

private:
    std::int64_t m_length;
    std::int64_t m_parts;
    std::int64_t m_share;
    textio::CharacterForm m_form;
    std::int64_t m_fed = 0;
    bool m_done = false;
    std::vector<std::int64_t> m_cuts;
};

} // namespace brasvel::split
