// The lead-byte test and Find from position.
// Input: a code-page byte, a byte choosing a stride (low 3 bits) and a restart interval (the rest), the
// needle's length (0..7), two bytes of a start position (FF FF asks from npos), the needle, then the text.
// Properties: ByteKindAt, CharBoundaries (asked at every position, at a stride with each position twice,
// and restarted at intervals) and a walk from the start agree on every byte, also on a suffix judged
// alone; FindFrom agrees with std::string_view::find wherever its contract defines a result, and every
// occurrence is found in turn.

#include "fuzzsupport.h"

#include "textio/text.h"

#include <limits>

using namespace brasvel;
using fuzz::Hex;
using textio::ByteKind;

namespace
{

constexpr auto npos = std::string_view::npos;

const char* KindName(ByteKind kind)
{
    return kind == ByteKind::Lead ? "lead" : kind == ByteKind::Trail ? "trail" : "single";
}

void CheckKinds(std::string_view bytes, std::size_t stride)
{
    const std::vector<ByteKind> kinds = fuzz::KindsByWalking(bytes);
    textio::CharBoundaries every(bytes);
    textio::CharBoundaries strided(bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const ByteKind kind = textio::ByteKindAt(bytes, i);
        FUZZ_CHECK(kind == kinds[i], "ByteKindAt agrees with the walk from the start", {"bytes", Hex(bytes)},
                   {"index", std::to_string(i)}, {"ByteKindAt", KindName(kind)},
                   {"walk", KindName(kinds[i])});
        FUZZ_CHECK(every.IsTrail(i) == (kind == ByteKind::Trail), "CharBoundaries agrees with ByteKindAt",
                   {"bytes", Hex(bytes)}, {"index", std::to_string(i)});
        if (i % stride == 0) {
            // Asked twice: positions must only not decrease.
            const bool once = strided.IsTrail(i);
            const bool twice = strided.IsTrail(i);
            FUZZ_CHECK(once == (kind == ByteKind::Trail) && twice == once,
                       "CharBoundaries asked at a stride, each position twice, agrees with ByteKindAt",
                       {"bytes", Hex(bytes)}, {"index", std::to_string(i)},
                       {"stride", std::to_string(stride)});
        }
        FUZZ_CHECK(kind != ByteKind::Lead || platform::IsLeadByte(static_cast<unsigned char>(bytes[i])),
                   "a lead byte is in the lead-byte set", {"bytes", Hex(bytes)},
                   {"index", std::to_string(i)});
    }
}

// Restarted every `interval` bytes, the walk judges each stretch as a string of its own.
void CheckRestarts(std::string_view bytes, std::size_t interval)
{
    textio::CharBoundaries boundaries(bytes);
    for (std::size_t restart = 0; restart < bytes.size(); restart += interval) {
        const std::string_view stretch = bytes.substr(restart, interval);
        const std::vector<ByteKind> kinds = fuzz::KindsByWalking(bytes.substr(restart));
        boundaries.RestartAt(restart);
        for (std::size_t i = 0; i < stretch.size(); ++i)
            FUZZ_CHECK(boundaries.IsTrail(restart + i) == (kinds[i] == ByteKind::Trail),
                       "CharBoundaries judges from its last restart on", {"bytes", Hex(bytes)},
                       {"restart", std::to_string(restart)}, {"index", std::to_string(restart + i)});
    }
}

std::size_t ExpectedFind(std::string_view text, std::string_view needle, std::size_t start)
{
    // The contract differs from std::string_view::find only for the empty needle.
    return needle.empty() ? npos : text.find(needle, start);
}

void CheckFind(std::string_view text, std::string_view needle, std::size_t start)
{
    const std::size_t found = textio::FindFrom(text, needle, start);
    const std::size_t expected = ExpectedFind(text, needle, start);
    FUZZ_CHECK(found == expected, "FindFrom agrees with string_view::find", {"text", Hex(text)},
               {"needle", Hex(needle)}, {"start", std::to_string(start)}, {"FindFrom", std::to_string(found)},
               {"find", std::to_string(expected)});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    fuzz::SelectCodePage(input.Byte());
    const unsigned walkChoice = input.Byte();
    const std::size_t stride = 1 + walkChoice % 8;
    const std::size_t interval = 1 + (walkChoice >> 3);
    const std::size_t needleLength = input.Byte() % 8;
    const unsigned high = input.Byte();
    const unsigned low = input.Byte();
    const std::size_t start = (high == 0xFF && low == 0xFF) ? npos : (high << 8 | low);
    const std::string_view needle = input.Bytes(needleLength);
    const std::string_view text = input.Rest();

    CheckKinds(text, stride);
    CheckRestarts(text, interval);
    // Judged from the string alone: a suffix knows nothing of the bytes before it.
    if (!text.empty())
        CheckKinds(text.substr(start % text.size()), stride);

    for (const std::size_t from :
         {std::size_t{0}, start, text.size() - needle.size(), text.size() - needle.size() + 1, text.size(),
          npos, std::numeric_limits<std::size_t>::max() - 1})
        CheckFind(text, needle, from);
    // Every occurrence in turn, each search starting one byte after the last hit.
    if (!needle.empty()) {
        std::size_t occurrences = 0;
        for (std::size_t hit = textio::FindFrom(text, needle, 0); hit != npos;
             hit = textio::FindFrom(text, needle, hit + 1)) {
            CheckFind(text, needle, hit + 1);
            ++occurrences;
        }
        std::size_t expected = 0;
        for (std::size_t p = 0; p < text.size(); ++p)
            expected += fuzz::OccursAt(text, needle, p) ? 1 : 0;
        FUZZ_CHECK(occurrences == expected, "FindFrom finds every occurrence, overlapping ones included",
                   {"text", Hex(text)}, {"needle", Hex(needle)});
    }
    return 0;
}
