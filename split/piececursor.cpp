/*
 * Walks a Text from its start, moving byte counts into piece files and telling where a cut would
 * split a character. On the file's own bytes the cursor only tracks a position, copies ranges of
 * the file and reads the few bytes around a cut when asked. On a converted Text it fills m_block
 * through Read and carries whether the next byte is a trail byte. BeginPiece must be called at
 * each piece's start, since the lead-byte and character-start searches look back no further than
 * m_pieceStart.
 */
#include "split/piececursor.h"

#include "platform/codepage.h"
#include "platform/fileerror.h"
#include "platform/pathtext.h"
#include "split/cut.h"
#include "textio/text.h"

#include <algorithm>
#include <stdexcept>

namespace brasvel::split
{

textio::TextSource OpenTextToCut(std::string_view inputPath, const CutOptions& options,
                                 platform::Progress& progress)
{
    const std::filesystem::path path = platform::PathFromText(inputPath);
    // An encoding in the options selects the Text of the file's own bytes in that encoding;
    // without one the source is opened with the path alone.
    return options.ownEncoding ? textio::TextSource(path, *options.ownEncoding, &progress)
                               : textio::TextSource(path, &progress);
}

PieceCursor::PieceCursor(textio::TextSource& source) : m_source(source), m_length(source.FileBytesLength())
{
    // Only a converted Text needs a buffer; on the file's own bytes m_block stays empty and
    // m_length bounds the position.
    if (!source.IsFileBytes())
        m_block.resize(source.BlockSize());
}

bool PieceCursor::FillBlock()
{
    // Unread bytes left in the block are used first; a zero-byte read sets m_ended, so the source
    // is not read again after its end.
    if (m_blockBegin < m_blockEnd)
        return true;
    if (m_ended)
        return false;
    m_blockBegin = 0;
    m_blockEnd = m_source.Read(m_block.data(), m_block.size());
    m_ended = m_blockEnd == 0;
    return m_blockBegin < m_blockEnd;
}

bool PieceCursor::AtEnd()
{
    return m_source.IsFileBytes() ? m_position >= m_length : !FillBlock();
}

void PieceCursor::BeginPiece()
{
    m_pieceStart = m_position;
    m_nextIsTrail = false;
}

void PieceCursor::MoveInto(platform::OutputFile& out, std::int64_t count)
{
    if (m_source.IsFileBytes()) {
        // Clamped to the bytes left: with m_length 100, m_position 90 and count 25, 10 bytes are
        // copied.
        const std::int64_t moved = std::min(count, m_length - m_position);
        platform::Progress* progress = m_source.ProgressMeter();
        // The meter is first told the copy's starting offset in the file, TextStart plus the
        // position.
        if (progress)
            progress->Tell(m_source.TextStart() + m_position);
        platform::CopyBytesAt(m_source.File(), m_source.TextStart() + m_position, out, moved, progress);
        m_position += moved;
        return;
    }
    while (count > 0 && FillBlock()) {
        const auto moved = static_cast<std::size_t>(
            std::min<std::int64_t>(count, static_cast<std::int64_t>(m_blockEnd - m_blockBegin)));
        const std::string_view bytes(m_block.data() + m_blockBegin, moved);
        out.Write(bytes.data(), bytes.size());
        // m_nextIsTrail carries over between blocks and calls, so a double-byte character split
        // across two blocks is still seen; EndsOnLeadByte returns it on this route.
        m_nextIsTrail = textio::CharBoundaries(bytes, m_nextIsTrail).IsTrail(bytes.size());
        m_blockBegin += moved;
        m_position += static_cast<std::int64_t>(moved);
        count -= static_cast<std::int64_t>(moved);
    }
}

std::int64_t PieceCursor::RestOfCharacter()
{
    if (AtEnd())
        return 0;
    const textio::CharacterForm form = m_source.Form();
    if (form == textio::CharacterForm::CodePage)
        return EndsOnLeadByte() ? 1 : 0;
    // A character takes at most four bytes: those around the cut tell where it begins and ends. Piece
    // starts and even positions of UTF-16 are where the bytes read may begin.
    std::int64_t from = std::max(m_pieceStart, m_position - 4);
    if (form == textio::CharacterForm::Utf16)
        from = std::max(m_pieceStart, from & ~std::int64_t{1});
    // For a cut at 10 in UTF-16 with the piece starting at 0, from is 6 and to is 14, so at most 8
    // bytes are read into the 12-byte buffer.
    const std::int64_t to = std::min(m_length, m_position + 4);
    char bytes[12];
    const auto want = static_cast<std::size_t>(to - from);
    if (m_source.File().ReadAt(m_source.TextStart() + from, bytes, want) != want)
        throw platform::StreamReadError();
    const std::string_view around(bytes, want);
    const auto cut = static_cast<std::size_t>(m_position - from);
    const std::size_t start = textio::CharacterStartAt(around, cut, form);
    // When the character holding the cut starts at the cut itself, the piece already ends on a
    // boundary; otherwise the rest runs from the cut to that character's end.
    if (start == cut)
        return 0;
    return static_cast<std::int64_t>(textio::CharacterEndFrom(around, start, form) - cut);
}

std::int64_t PieceCursor::WholeCharactersWithin(std::int64_t count)
{
    if (!m_source.IsFileBytes())
        throw std::logic_error("WholeCharactersWithin needs the file's own bytes");
    // A cut at or past the Text's end is always a boundary, so every byte left is taken.
    const std::int64_t cut = m_position + std::min(count, m_length - m_position);
    if (cut >= m_length)
        return m_length - m_position;
    const textio::CharacterForm form = m_source.Form();
    if (form == textio::CharacterForm::CodePage)
        return cut - m_position - (EndsOnLeadByteAt(cut) ? 1 : 0);
    std::int64_t from = std::max(m_pieceStart, cut - 4);
    if (form == textio::CharacterForm::Utf16)
        from = std::max(m_pieceStart, from & ~std::int64_t{1});
    const std::int64_t to = std::min(m_length, cut + 4);
    char bytes[12];
    const auto want = static_cast<std::size_t>(to - from);
    if (m_source.File().ReadAt(m_source.TextStart() + from, bytes, want) != want)
        throw platform::StreamReadError();
    const std::size_t start =
        textio::CharacterStartAt(std::string_view(bytes, want), static_cast<std::size_t>(cut - from), form);
    // The cut moves back to the start of the character it falls in; when that start lies before
    // m_position, the first character does not fit and the result is 0.
    return std::max<std::int64_t>(0, from + static_cast<std::int64_t>(start) - m_position);
}

bool PieceCursor::EndsOnLeadByte()
{
    if (!m_source.IsFileBytes())
        return m_nextIsTrail;
    return EndsOnLeadByteAt(m_position);
}

bool PieceCursor::EndsOnLeadByteAt(std::int64_t position)
{
    // The last byte is a lead byte when the run of lead-set bytes that ends with it, counted back no
    // further than the piece's start, is odd. Such runs are short in text, but may be long.
    std::vector<char> bytes(std::min<std::size_t>(m_source.BlockSize(), 4096));
    std::int64_t run = 0;
    for (std::int64_t end = position; end > m_pieceStart;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(end - m_pieceStart, bytes.size()));
        const std::int64_t from = end - static_cast<std::int64_t>(want);
        if (m_source.File().ReadAt(m_source.TextStart() + from, bytes.data(), want) != want)
            throw platform::StreamReadError();
        for (std::size_t i = want; i > 0; --i) {
            // A byte outside the lead set ends the run; lead-set bytes at 7, 8 and 9 after a
            // non-lead byte at 6 make a run of 3, so byte 9 is a lead byte.
            if (!platform::IsLeadByte(static_cast<unsigned char>(bytes[i - 1])))
                return run % 2 == 1;
            ++run;
        }
        end = from;
    }
    // Reaching the piece's start also ends the run; at position equal to m_pieceStart the run is 0
    // and the answer is false.
    return run % 2 == 1;
}

} // namespace brasvel::split
