// The text splits: CutTextBySize and CutTextAtMarker.
// Input: a code-page byte, the piece size less one, the piece bound less one (FF: no bound), the marker's
// length (0..8), the marker, then the text (which may hold NULs).
// Properties, by size (on the text up to its first NUL): the pieces are consecutive views that put back
// together give that text; none is empty unless the text is; there are at most as many as the bound; while
// text remains a piece has the piece size, one more byte exactly where those bytes alone end on a lead
// byte, and never ends on a lead byte judged on itself; all as a slow reference cuts them.
// At a marker (on the whole text): nothing without an occurrence; else every piece after the first begins
// with the marker at a byte that is no second byte of the text, no piece holds another such occurrence
// past its own marker, and the pieces put back together give the text up to the later of the last piece's
// start and the first NUL (the whole text when it holds no NUL).

#include "fuzzsupport.h"

#include "split/cut.h"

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
        split::CutTextBySize(text, static_cast<std::int64_t>(pieceSize), bound);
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
    const std::vector<std::string_view> pieces = split::CutTextAtMarker(text, marker);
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
    const std::size_t nul = textio::UpToFirstNul(text).size();
    const std::size_t lastEnd = std::max(lastStart, nul);
    if (!(pieces.back().data() == text.data() + lastStart && pieces.back().size() == lastEnd - lastStart))
        broken("the last piece ends at the first NUL, or is empty when that lies before it");
    std::string joined;
    for (const std::string_view piece : pieces)
        joined.append(piece);
    if (joined != text.substr(0, lastEnd))
        broken("the pieces put back together give the text up to the later of the last piece's start and the "
               "first NUL");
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    fuzz::SelectCodePage(input.Byte());
    const std::size_t pieceSize = 1 + input.Byte();
    const unsigned boundByte = input.Byte();
    const std::int64_t bound = boundByte == 0xFF ? std::numeric_limits<std::int64_t>::max() : 1 + boundByte;
    const std::string_view marker = input.Bytes(input.Byte() % 9);
    const std::string_view text = input.Rest();

    CheckBySize(textio::UpToFirstNul(text), pieceSize, bound);
    CheckAtMarker(text, marker);
    return 0;
}
