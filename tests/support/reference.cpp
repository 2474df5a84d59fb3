/*
 * Decodes a whole file's bytes into a Text by its byte-order mark, then cuts that text in memory.
 * CutTextBySize cuts by size with the lead-byte guard. CutTextAtMarker cuts at occurrences that
 * CharacterSearch finds on character starts. SplitText runs the decoding and one of the cuts for
 * each mode, using the raw file size to decide when a file gives no pieces.
 */
#include "support/reference.h"

#include "platform/codepage.h"
#include "textio/charactersearch.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

namespace brasvel::reference
{

namespace
{

// Pairs bytes as little-endian units, with an odd last byte becoming a unit whose high byte is
// zero. WideToAnsi then converts the units to the ANSI text.
textio::Text DecodeUtf16(std::string_view bytes)
{
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[i]);
        const auto high = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
        units.push_back(static_cast<char16_t>(low | (high << 8)));
    }
    return platform::WideToAnsi(units);
}

} // namespace

textio::Text DecodeFileBytes(std::string_view file)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(file[i]); };
    // An FF FE mark means UTF-16 little-endian; the mark itself is not decoded.
    if (file.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE)
        return DecodeUtf16(file.substr(2));
    // An EF BB BF mark is dropped, and the rest is tried as UTF-8 like unmarked bytes.
    if (file.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        file.remove_prefix(3);
    textio::Text converted;
    // If the rest is empty or Utf8ToAnsi reports failure, the bytes are kept as they are.
    if (!file.empty() && platform::Utf8ToAnsi(file, converted))
        return converted;
    return textio::Text(file);
}

textio::Text LoadText(const std::filesystem::path& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeFileBytes(file);
}

// The do-while always pushes at least one piece, so an empty text gives one empty piece. A limit
// of 1 or less makes the first piece the whole text.
std::vector<std::string_view> CutTextBySize(std::string_view text, std::int64_t pieceSize,
                                            std::int64_t maxPieces)
{
    std::vector<std::string_view> pieces;
    std::size_t next = 0;
    do {
        const std::size_t start = next;
        // The piece that would reach maxPieces takes all the rest.
        if (static_cast<std::int64_t>(pieces.size()) + 1 >= maxPieces) {
            pieces.push_back(text.substr(start));
            break;
        }
        std::size_t end = start + std::min(static_cast<std::size_t>(pieceSize), text.size() - start);
        const std::string_view piece = text.substr(start, end - start);
        // The lead-byte test looks at the piece alone, which starts on a character boundary.
        // Example at size 3: "ab\xD6\xD0\xCE\xC4" ends its first 3 bytes on a lead byte, giving a
        // 4-byte piece, then "\xCE\xC4".
        if (!piece.empty() && end < text.size() &&
            textio::ByteKindAt(piece, piece.size() - 1) == textio::ByteKind::Lead)
            ++end;
        pieces.push_back(text.substr(start, end - start));
        next = end;
    } while (next < text.size());
    return pieces;
}

// The next search starts marker.size() past the current occurrence, so matches never overlap. Each
// piece runs from one occurrence to just before the next.
std::vector<std::string_view> CutTextAtMarker(std::string_view text, std::string_view marker)
{
    std::vector<std::string_view> pieces;
    textio::CharacterSearch search(text);
    std::size_t occurrence = search.Find(marker, 0);
    if (occurrence == std::string_view::npos)
        return pieces;
    std::size_t start = 0;
    for (; occurrence != std::string_view::npos; occurrence = search.Find(marker, start + marker.size())) {
        pieces.push_back(text.substr(start, occurrence - start));
        start = occurrence;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Searches for end only after the whole start marker and resumes after end. It stops at the first
// start with no end after it, so an unclosed span is not appended.
void GatherSpans(std::string_view text, std::string_view start, std::string_view end, std::string& out)
{
    constexpr auto npos = std::string_view::npos;
    textio::CharacterSearch search(text);
    std::size_t position = 0;
    for (;;) {
        const std::size_t spanStart = search.Find(start, position);
        if (spanStart == npos)
            return;
        const std::size_t endAt = search.Find(end, spanStart + start.size());
        if (endAt == npos)
            return;
        position = endAt + end.size();
        out.append(text.substr(spanStart, position - spanStart));
    }
}

// The size checks use the file's raw byte count, while the cut uses the decoded text, whose length
// can differ.
std::vector<std::string> SplitText(std::string_view file, SplitMode mode, std::int64_t value,
                                   std::string_view marker)
{
    const auto fileSize = static_cast<std::int64_t>(file.size());
    const textio::Text text = DecodeFileBytes(file);
    std::vector<std::string_view> pieces;
    switch (mode) {
    case SplitMode::BySize:
        // A file no larger than the piece size gives no pieces.
        if (fileSize <= value)
            return {};
        pieces = CutTextBySize(text, value, std::numeric_limits<std::int64_t>::max());
        break;
    case SplitMode::IntoParts: {
        // Example: a 10-byte file in 4 parts gives a piece size of 2. The cut is limited to 4
        // pieces, so the last one takes the rest.
        const std::int64_t pieceSize = fileSize / value;
        // With value 1 the piece size equals the file size, so one part gives no pieces.
        if (fileSize <= pieceSize || pieceSize == 0)
            return {};
        const auto textPieceSize = static_cast<std::int64_t>(text.size()) / value;
        if (textPieceSize == 0)
            return {};
        pieces = CutTextBySize(text, textPieceSize, value);
        break;
    }
    case SplitMode::AtMarker:
        if (marker.empty())
            return {};
        pieces = CutTextAtMarker(text, marker);
        break;
    }
    return {pieces.begin(), pieces.end()};
}

} // namespace brasvel::reference
