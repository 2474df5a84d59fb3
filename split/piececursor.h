#pragma once
// Moving a Text into piece files from the front.

#include "platform/file.h"
#include "textio/textsource.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace brasvel::split
{

struct CutOptions;

// The Text a text route cuts: as the window loads it, or the file's own bytes (CutOptions::ownEncoding).
textio::TextSource OpenTextToCut(std::string_view inputPath, const CutOptions& options,
                                 platform::Progress& progress);

// Where the Text is the file's own bytes, a piece is a range of the file, copied by the kernel, and only the
// bytes around a cut are read. A converted Text passes through memory block by block.
class PieceCursor
{
public:
    explicit PieceCursor(textio::TextSource& source);

    // Whether no byte of the Text remains. Throws StreamReadError, NotUtf8.
    bool AtEnd();
    // The lead-byte test starts again here: what follows is judged as a string of its own.
    void BeginPiece();
    // Moves the next `count` bytes of the Text, fewer at its end, to the end of `out`.
    void MoveInto(platform::OutputFile& out, std::int64_t count);
    // How many more bytes the piece needs to end on a character boundary, 0 at the end of the Text. In the
    // code page: 1 when the last byte moved since BeginPiece is a lead byte, judged from those bytes alone;
    // in UTF-8 and UTF-16 (always the file's own bytes) the rest of the character cut, read from the file.
    std::int64_t RestOfCharacter();
    // How many of the next `count` bytes (fewer at the Text's end) the piece may take and still end on a
    // character boundary: `count` itself, or less where the cut would fall inside a character; 0 when the
    // first character does not fit. Only for a Text of the file's own bytes.
    std::int64_t WholeCharactersWithin(std::int64_t count);

private:
    bool FillBlock();
    bool EndsOnLeadByte();
    // Whether the byte before `end` is a lead byte, judged from the piece's start (the file's own bytes).
    bool EndsOnLeadByteAt(std::int64_t end);

    textio::TextSource& m_source;
    std::int64_t m_position = 0;
    std::int64_t m_pieceStart = 0;
    // The file's own bytes: the length of the Text.
    std::int64_t m_length = 0;
    // A converted Text: the block read, and whether what follows the bytes moved begins on a second byte.
    std::vector<char> m_block;
    std::size_t m_blockBegin = 0;
    std::size_t m_blockEnd = 0;
    bool m_ended = false;
    bool m_nextIsTrail = false;
};

} // namespace brasvel::split
