// The marker merge's gathering: GatherSpansFromFiles reading a file in blocks.
// Input: a byte choosing the code page (bit 0) and the block size (bits 1-4: 0 the default, else 1 to 15
// bytes), the lengths of the start and end markers less one (0..7 each), the two markers, then the bytes of
// the file (taken for GBK or 1252 unless they are well-formed UTF-8 or carry a mark).
// Properties: what was gathered before stays in front; what is appended is a concatenation of spans in text
// order, each beginning with the start marker and ending with the end marker, neither occurrence on a
// second byte of the text, and no such end marker between them; all as a slow reference gathers them from
// the Text the file loads as.

#include "fuzzsupport.h"

#include "merge/gather.h"
#include "support/reference.h"
#include "textio/textsource.h"

using namespace brasvel;
using fuzz::Hex;
using textio::ByteKind;

namespace
{

constexpr auto npos = std::string_view::npos;

struct Span {
    std::size_t start;
    std::size_t end; // one past the end marker
};

// The rule read literally: the first start marker on a character from where the last span ended, then
// the first end marker on a character after that start marker; a start without an end ends the text.
std::vector<Span> ReferenceSpans(std::string_view text, std::string_view start, std::string_view end)
{
    const std::vector<ByteKind> kinds = fuzz::KindsByWalking(text);
    std::vector<Span> spans;
    for (std::size_t position = 0;;) {
        const std::size_t s = fuzz::NaiveFindOnCharacter(text, kinds, start, position);
        if (s == npos)
            return spans;
        const std::size_t e = fuzz::NaiveFindOnCharacter(text, kinds, end, s + start.size());
        if (e == npos)
            return spans;
        position = e + end.size();
        spans.push_back({s, position});
    }
}

// The reference scans the text for each marker at every byte.
constexpr std::size_t kReferenceLimit = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::Folder folder;
    fuzz::Input input(data, size);
    const unsigned choice = input.Byte();
    fuzz::SelectCodePage(choice);
    const std::size_t block = (choice >> 1) & 15;
    const std::size_t startLength = 1 + input.Byte() % 8;
    const std::size_t endLength = 1 + input.Byte() % 8;
    const std::string_view start = input.Bytes(startLength);
    const std::string_view end = input.Bytes(endLength);
    const std::string_view file = input.Rest();
    if (start.empty() || end.empty())
        return 0; // both markers are required

    // Gathered onto what an earlier file left, which ends on a lone lead byte.
    const std::string before = "earlier\x81";
    merge::GatheredText out;
    out.Append(before);
    textio::SetTextBlockSize(block);
    merge::GatherSpansFromFiles({folder.Write("in.txt", file)}, start, end, out);
    out.Save(folder.Path() / "out.txt");
    const std::string saved = fuzz::ReadFile(folder.Path() / "out.txt");
    FUZZ_CHECK(saved.compare(0, before.size(), before) == 0, "the output is appended to, never emptied",
               {"saved", Hex(saved)});

    const textio::Text text = reference::DecodeFileBytes(file);
    if (text.size() > kReferenceLimit)
        return 0;
    const std::vector<Span> spans = ReferenceSpans(text, start, end);
    std::string expected = before;
    for (const Span& span : spans) {
        const std::string_view piece = std::string_view(text).substr(span.start, span.end - span.start);
        FUZZ_CHECK(piece.size() >= start.size() + end.size() && piece.substr(0, start.size()) == start &&
                       piece.substr(piece.size() - end.size()) == end,
                   "a span begins with the start marker and ends with the end marker", {"text", Hex(text)},
                   {"span", Hex(piece)});
        expected.append(piece);
    }
    FUZZ_CHECK(out.Size() == static_cast<std::int64_t>(expected.size()) &&
                   saved == expected,
               "GatherSpansFromFiles equals the reference, saved whole", {"text", Hex(text)},
               {"start", Hex(start)}, {"end", Hex(end)}, {"block", std::to_string(block)},
               {"saved", Hex(saved)}, {"expected", Hex(expected)});
    return 0;
}
