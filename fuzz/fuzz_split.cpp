// The text splits: the splits of a file read in blocks against the in-memory reference, and the reference's
// own properties.
// Input: a byte choosing the code page (bit 0), the block size (bits 1-4: 0 the default, else 1 to 15
// bytes) and the split (bits 5-6: by size, into parts, at the marker), the piece size less one, the piece
// bound less one (FF: no bound; the number of parts, 2 for FF), the marker's length (0..8), the marker, then
// the bytes of the file (which may hold NULs, a mark or UTF-8).
// Property of the files: CutBySize, CutIntoParts and CutByString on a .txt file write exactly the pieces that
// the reference cuts from the whole Text.
// Properties of the reference, by size (NULs are characters like any other): the pieces are consecutive views
// that put back together give that text; none is empty unless the text is; there are at most as many as the
// bound; while text remains a piece has the piece size, one more byte exactly where those bytes alone end on
// a lead byte, and never ends on a lead byte judged on itself; all as a slow reference cuts them. At a marker
// (on the whole text): nothing without an occurrence; else every piece after the first begins with the marker
// at a byte that is no second byte of the text, no piece holds another such occurrence past its own marker,
// and the pieces put back together give the whole text.

#include "fuzzsupport.h"

#include "split/cut.h"
#include "split/piecename.h"
#include "support/reference.h"
#include "textio/textsource.h"

#include <limits>

using namespace brasvel;
using fuzz::Hex;
using textio::ByteKind;

namespace
{

constexpr auto npos = std::string_view::npos;

std::string Show(const std::vector<std::string_view>& pieces)
{
    std::string out;
    for (const std::string_view piece : pieces)
        out += "[" + Hex(piece) + "]";
    return out;
}

// Whether the pieces follow one another inside `text` from its first byte; their total length.
bool Consecutive(std::string_view text, const std::vector<std::string_view>& pieces, std::size_t& total)
{
    total = 0;
    for (const std::string_view piece : pieces) {
        if (piece.data() != text.data() + total || piece.size() > text.size() - total)
            return false;
        total += piece.size();
    }
    return true;
}

std::vector<std::string_view> ReferenceBySize(std::string_view text, std::size_t pieceSize,
                                              std::int64_t bound)
{
    std::vector<std::string_view> pieces;
    std::size_t next = 0;
    do {
        std::size_t length = static_cast<std::int64_t>(pieces.size()) + 1 == bound
                                 ? text.size() - next
                                 : std::min(pieceSize, text.size() - next);
        const std::string_view piece = text.substr(next, length);
        if (next + length < text.size() && !piece.empty() &&
            fuzz::KindsByWalking(piece).back() == ByteKind::Lead)
            ++length;
        pieces.push_back(text.substr(next, length));
        next += length;
    } while (next < text.size());
    return pieces;
}

void CheckBySize(std::string_view text, std::size_t pieceSize, std::int64_t bound)
{
    const std::vector<std::string_view> pieces =
        reference::CutTextBySize(text, static_cast<std::int64_t>(pieceSize), bound);
    const auto broken = [&](const char* property) {
        fuzz::Fail(property, {{"text", Hex(text)},
                              {"piece size", std::to_string(pieceSize)},
                              {"bound", std::to_string(bound)},
                              {"pieces", Show(pieces)}});
    };
    std::size_t total = 0;
    if (!(Consecutive(text, pieces, total) && total == text.size()))
        broken("the pieces put back together give the text");
    if (pieces.empty() || static_cast<std::int64_t>(pieces.size()) > bound)
        broken("one piece at least, the bound at most");
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::string_view piece = pieces[k];
        if (piece.empty() && !text.empty())
            broken("no empty piece of a text");
        if (k + 1 == pieces.size())
            break;
        // Text remains after this piece.
        const std::vector<ByteKind> kinds = fuzz::KindsByWalking(piece);
        if (kinds.back() == ByteKind::Lead)
            broken("no piece ends on a lead byte while text remains");
        const bool grown = fuzz::KindsByWalking(piece.substr(0, pieceSize)).back() == ByteKind::Lead;
        if (piece.size() != pieceSize + (grown ? 1 : 0))
            broken("a piece has the piece size, one more where it would end on a lead byte");
    }
    if (text.size() <= 4096) {
        const std::vector<std::string_view> expected = ReferenceBySize(text, pieceSize, bound);
        FUZZ_CHECK(pieces == expected, "the pieces by size equal the reference", {"text", Hex(text)},
                   {"pieces", Show(pieces)}, {"expected", Show(expected)});
    }
}

void CheckAtMarker(std::string_view text, std::string_view marker)
{
    const std::vector<std::string_view> pieces = reference::CutTextAtMarker(text, marker);
    const auto broken = [&](const char* property) {
        fuzz::Fail(property, {{"text", Hex(text)}, {"marker", Hex(marker)}, {"pieces", Show(pieces)}});
    };
    const std::vector<ByteKind> kinds = fuzz::KindsByWalking(text);
    const std::size_t first = fuzz::NaiveFindOnCharacter(text, kinds, marker, 0);
    if (first == npos) {
        if (!pieces.empty())
            broken("no pieces without an occurrence");
        return;
    }
    if (pieces.size() < 2)
        broken("an occurrence gives two pieces at least");
    std::size_t total = 0;
    const std::vector<std::string_view> allButLast(pieces.begin(), pieces.end() - 1);
    if (!Consecutive(text, allButLast, total))
        broken("the pieces follow one another");
    const std::size_t lastStart = total;
    if (!(pieces.back().data() == text.data() + lastStart && pieces.back().size() == text.size() - lastStart))
        broken("the last piece runs to the end of the text");
    std::string joined;
    for (const std::string_view piece : pieces)
        joined.append(piece);
    if (joined != text)
        broken("the pieces put back together give the text");
    // Every cut is the first occurrence on a character from the byte after the marker that opened the piece.
    if (pieces[0].size() != first)
        broken("the first piece ends at the first occurrence");
    std::size_t start = 0;
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        start += pieces[k - 1].size();
        if (!(fuzz::OccursAt(text, marker, start) && kinds[start] != ByteKind::Trail))
            broken("a piece after the first begins with the marker, never on a second byte");
        const std::size_t next = fuzz::NaiveFindOnCharacter(text, kinds, marker, start + marker.size());
        const std::size_t end = k + 1 < pieces.size() ? start + pieces[k].size() : npos;
        if (next != end)
            broken("a piece runs to the next occurrence on a character");
    }
}

// The pieces written for the file, by number, up to the first missing one.
std::vector<std::string> PiecesOf(const std::filesystem::path& input)
{
    std::vector<std::string> pieces;
    for (std::int64_t number = 1;; ++number) {
        const std::filesystem::path piece = split::PieceFileName(input.native(), number);
        if (!std::filesystem::exists(piece))
            return pieces;
        pieces.push_back(fuzz::ReadFile(piece));
    }
}

std::string Show(const std::vector<std::string>& pieces)
{
    std::string out;
    for (const std::string& piece : pieces)
        out += "[" + Hex(piece) + "]";
    return out;
}

void CheckFileSplit(unsigned choice, std::string_view file, std::int64_t pieceSize, std::int64_t parts,
                    std::string_view marker)
{
    static const fuzz::Folder folder;
    folder.Clear();
    const std::filesystem::path input = folder.Write("in.txt", file);
    const std::size_t block = (choice >> 1) & 15;
    textio::SetTextBlockSize(block);
    const auto fileSize = static_cast<std::int64_t>(file.size());
    reference::SplitMode mode;
    std::int64_t value;
    switch ((choice >> 5) & 3) {
    case 0:
        mode = reference::SplitMode::BySize, value = pieceSize;
        split::CutBySize(input.native(), fileSize, value);
        break;
    case 1:
        mode = reference::SplitMode::IntoParts, value = parts;
        split::CutIntoParts(input.native(), fileSize, value);
        break;
    default:
        mode = reference::SplitMode::AtMarker, value = 0;
        split::CutByString(input.native(), marker);
        break;
    }
    const std::vector<std::string> written = PiecesOf(input);
    const std::vector<std::string> expected = reference::SplitText(file, mode, value, marker);
    FUZZ_CHECK(written == expected, "the split of the file read in blocks equals the reference",
               {"file", Hex(file)}, {"mode", std::to_string(static_cast<int>(mode))},
               {"value", std::to_string(value)}, {"marker", Hex(marker)}, {"block", std::to_string(block)},
               {"written", Show(written)}, {"expected", Show(expected)});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const unsigned choice = input.Byte();
    fuzz::SelectCodePage(choice);
    const std::size_t pieceSize = 1 + input.Byte();
    const unsigned boundByte = input.Byte();
    const std::int64_t bound = boundByte == 0xFF ? std::numeric_limits<std::int64_t>::max() : 1 + boundByte;
    const std::string_view marker = input.Bytes(input.Byte() % 9);
    const std::string_view text = input.Rest();

    CheckBySize(text, pieceSize, bound);
    CheckAtMarker(text, marker);
    CheckFileSplit(choice, text, static_cast<std::int64_t>(pieceSize), boundByte == 0xFF ? 2 : 1 + boundByte,
                   marker);
    return 0;
}
