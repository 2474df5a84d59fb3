// ReplaceOccurrences.
// Input: a code-page byte, the lengths of the old and the new string (0..7 each), the two strings, then
// the text.
// Properties: replacing a string by itself changes nothing; the result equals a slow reference that
// searches the rest left to right and judges each candidate by walking the rest from its start (so no
// match begins on a second byte); an empty old string changes nothing.

#include "fuzzsupport.h"

#include "replace/replace.h"

using namespace brasvel;
using fuzz::Hex;

namespace
{

// The rule read literally: after each occurrence the rest is a string of its own.
std::string ReferenceReplace(std::string_view text, std::string_view oldString, std::string_view newString)
{
    std::string result;
    std::string_view rest = text;
    for (;;) {
        const std::size_t hit = fuzz::NaiveFindOnCharacter(rest, fuzz::KindsByWalking(rest), oldString, 0);
        if (hit == std::string_view::npos)
            break;
        result.append(rest.substr(0, hit));
        result.append(newString);
        rest.remove_prefix(hit + oldString.size());
    }
    result.append(rest);
    return result;
}

// The reference costs the text's length for every occurrence.
constexpr std::size_t kReferenceLimit = 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    fuzz::SelectCodePage(input.Byte());
    const std::size_t oldLength = input.Byte() % 8;
    const std::size_t newLength = input.Byte() % 8;
    const std::string_view oldString = input.Bytes(oldLength);
    const std::string_view newString = input.Bytes(newLength);
    const std::string_view text = input.Rest();

    const textio::Text same = replace::ReplaceOccurrences(text, oldString, oldString);
    FUZZ_CHECK(same == text, "replacing a string by itself changes nothing", {"text", Hex(text)},
               {"old", Hex(oldString)}, {"result", Hex(same)});

    const textio::Text result = replace::ReplaceOccurrences(text, oldString, newString);
    if (oldString.empty())
        FUZZ_CHECK(result == text, "an empty old string changes nothing", {"text", Hex(text)},
                   {"result", Hex(result)});
    if (text.size() <= kReferenceLimit) {
        const std::string expected = ReferenceReplace(text, oldString, newString);
        FUZZ_CHECK(result == expected, "ReplaceOccurrences equals the reference", {"text", Hex(text)},
                   {"old", Hex(oldString)}, {"new", Hex(newString)}, {"result", Hex(result)},
                   {"expected", Hex(expected)});
    }
    return 0;
}
