/*
 * Tests the double-byte text helpers under the process's ANSI code page. ByteKindAt classifies a
 * byte as single, lead or trail from the string alone. An incremental boundary tracker must agree
 * with that classification, and FindFrom is a plain byte search. Under 936 the same bytes pair
 * into double-byte characters that are single bytes under 1252.
 */
#include "textio/text.h"

#include "platform/codepage.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace brasvel::textio;
using brasvel::platform::SetAnsiCodePage;
using brasvel::test::Hex;
constexpr auto npos = std::string_view::npos;

TEST(ByteKindAt, JudgesFromTheStringAlone)
{
    SetAnsiCodePage(936);
    const std::string zhong = Hex("D6 D0 41");
    EXPECT_EQ(ByteKindAt(zhong, 0), ByteKind::Lead);
    EXPECT_EQ(ByteKindAt(zhong, 1), ByteKind::Trail);
    EXPECT_EQ(ByteKindAt(zhong, 2), ByteKind::Single);
    // Two lead-set bytes before it make an even count.
    EXPECT_EQ(ByteKindAt(Hex("61 D6 D6 D6"), 3), ByteKind::Lead);
    // Only one lead-set byte precedes index 2, an odd count, so that byte is paired with it and
    // index 2 is its trail.
    EXPECT_EQ(ByteKindAt(Hex("61 D6 D6 D6"), 2), ByteKind::Trail);

    SetAnsiCodePage(1252);
    EXPECT_EQ(ByteKindAt(zhong, 0), ByteKind::Single);
    EXPECT_EQ(ByteKindAt(zhong, 1), ByteKind::Single);
}

TEST(CharBoundaries, AgreesWithTheLeadByteTest)
{
    SetAnsiCodePage(936);
    // A fixed seed makes the 200 random strings the same on every run; the alphabet mixes ASCII
    // bytes with high bytes.
    std::mt19937 random(7);
    const unsigned char alphabet[] = {0x41, 0x5C, 0x81, 0xD6, 0xFE, 0xFF, 0x80, 0x40};
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 24, '\0');
        for (char& b : bytes)
            b = static_cast<char>(alphabet[random() % std::size(alphabet)]);
        CharBoundaries boundaries(bytes);
        // Positions are asked in rising order with random gaps of one to three bytes, so the
        // tracker must cope with skipped bytes; each answer is checked against the stateless
        // ByteKindAt.
        for (std::size_t i = 0; i < bytes.size(); i += 1 + random() % 3)
            ASSERT_EQ(boundaries.IsTrail(i), ByteKindAt(bytes, i) == ByteKind::Trail)
                << brasvel::test::ToHex(bytes) << " at " << i;
    }
}

// Found by fuzzing: a second byte asked again was taken for a character start.
TEST(CharBoundaries, SamePositionAskedTwice)
{
    SetAnsiCodePage(936);
    const std::string bytes = Hex("41 81 81 81 81 81 41 FE FF 80");
    CharBoundaries boundaries(bytes);
    // Each position is asked twice in a row; a second answer that differs from the first would
    // mean that asking moved the tracker's state.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const bool trail = ByteKindAt(bytes, i) == ByteKind::Trail;
        EXPECT_EQ(boundaries.IsTrail(i), trail) << "at " << i;
        EXPECT_EQ(boundaries.IsTrail(i), trail) << "again at " << i;
    }
}

TEST(FindFrom, Contract)
{
    const struct {
        const char* text;
        const char* needle;
        std::size_t start;
        std::size_t expected;
    } cases[] = {
        {"abcabc", "bc", 0, 1},    {"abcabc", "bc", 2, 4}, {"abcabc", "bc", 4, 4}, // the last place it fits
        {"abcabc", "bc", 5, npos},                                                 // beyond it
        {"abcabc", "", 0, npos},   {"ab", "abc", 0, npos}, {"abcABC", "Ab", 0, npos}, // case counts
        {"", "a", 0, npos},
    };
    // FindFrom returns the first match that starts at or after start; an empty needle gives npos
    // rather than start.
    for (const auto& c : cases)
        EXPECT_EQ(FindFrom(c.text, c.needle, c.start), c.expected)
            << c.text << " / " << c.needle << " @" << c.start;

    // Byte for byte: a match may begin on the second byte of a double-byte character.
    EXPECT_EQ(FindFrom(Hex("81 41 42"), "A", 0), 1u);
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(FindFrom(withNul, "b", 0), 2u);
}

} // namespace
