// StreamReplacer and ReplaceInFile against ReplaceOccurrences on the whole text.
// Input: a byte choosing the code page (bit 0) and the form (bits 1-2: the code page, UTF-8, UTF-16), a byte
// seeding the block sizes (each block 1 to 16 bytes, or 1 to 256 when bit 7 is set), the lengths of the old
// and the new string (0..7 each), the two strings, then the text.
// Properties: the text fed in blocks of those sizes gives the bytes and the count of the whole-text replace;
// ReplaceInFile on a file of the text, read in blocks of 1 to 15 bytes or the default, writes the same bytes,
// and nothing at all when nothing occurs.

#include "fuzzsupport.h"

#include "replace/replace.h"
#include "replace/streamreplace.h"
#include "textio/textsource.h"

using namespace brasvel;
using fuzz::Hex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const unsigned choice = input.Byte();
    fuzz::SelectCodePage(choice);
    const auto form = static_cast<textio::CharacterForm>(std::min((choice >> 1) & 3, 2u));
    const unsigned seed = input.Byte();
    const std::string_view oldString = input.Bytes(input.Byte() % 8);
    const std::string_view newString = input.Bytes(input.Byte() % 8);
    const std::string_view text = input.Rest();

    std::int64_t count = 0;
    const textio::Text expected =
        replace::ReplaceOccurrences(text, oldString, newString, nullptr, &count, form);

    std::string streamed;
    std::string sizes;
    replace::StreamReplacer replacer(
        oldString, newString, [&](std::string_view bytes) { streamed.append(bytes); }, form);
    const unsigned range = (seed & 0x80) ? 256 : 16;
    unsigned state = seed;
    for (std::size_t at = 0; at < text.size();) {
        state = state * 1103515245u + 12345u;
        const std::size_t block = 1 + (state >> 16) % range;
        replacer.Feed(text.substr(at, block));
        sizes += std::to_string(block) + " ";
        at += block;
    }
    replacer.Finish();
    FUZZ_CHECK(streamed == expected && replacer.Count() == count,
               "the text replaced in blocks equals the whole text replaced", {"text", Hex(text)},
               {"old", Hex(oldString)}, {"new", Hex(newString)},
               {"form", std::to_string(static_cast<int>(form))}, {"blocks", sizes},
               {"streamed", Hex(streamed)}, {"expected", Hex(expected)},
               {"count", std::to_string(replacer.Count()) + " of " + std::to_string(count)});

    static const fuzz::Folder folder;
    folder.Clear();
    const std::filesystem::path file = folder.Write("in.txt", text);
    const std::size_t fileBlock = seed % 16;
    textio::SetTextBlockSize(fileBlock);
    textio::FileEncoding encoding;
    encoding.form = form;
    const std::int64_t written =
        replace::ReplaceInFile(file, folder.Path() / "out.txt", oldString, newString, encoding);
    const bool exists = std::filesystem::exists(folder.Path() / "out.txt");
    const std::string result = exists ? fuzz::ReadFile(folder.Path() / "out.txt") : std::string();
    FUZZ_CHECK(written == count && exists == (count > 0) && (!exists || result == expected),
               "ReplaceInFile writes the whole text replaced, and nothing without an occurrence",
               {"text", Hex(text)}, {"old", Hex(oldString)}, {"new", Hex(newString)},
               {"block", std::to_string(fileBlock)}, {"written", exists ? Hex(result) : "(no file)"},
               {"expected", Hex(expected)});
    return 0;
}
