// The replace of a text read in blocks, and of a file to a file, against ReplaceOccurrences on the whole
// text.

#include "replace/replace.h"
#include "replace/streamreplace.h"

#include "platform/codepage.h"
#include "platform/fileerror.h"
#include "support/testsupport.h"
#include "textio/textsource.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace brasvel;
using platform::SetAnsiCodePage;
using replace::ReplaceOccurrences;
using replace::StreamReplacer;
using test::Hex;
using test::ReadFile;
using test::TempDir;
using test::ToHex;
using test::WriteFile;
using textio::CharacterForm;
namespace fs = std::filesystem;

// Sizes 1, 2, 3 and 7 put boundaries inside characters, UTF-16 units and occurrences. 1 << 20 is
// larger than any text here, so such a text goes in one block. The ReplaceInFile test also uses
// these as the text block size.
const std::size_t kBlockSizes[] = {1, 2, 3, 7, std::size_t{1} << 20};

// Holds the output bytes and the number of occurrences replaced, so streamed and whole runs are
// compared on both.
struct Replaced {
    std::string bytes;
    std::int64_t count = 0;
};

// The text fed in blocks of `block` bytes.
Replaced InBlocks(std::string_view text, std::string_view oldString, std::string_view newString,
                  CharacterForm form, std::size_t block)
{
    Replaced out;
    // The sink appends each chunk of output to out.bytes as the replacer hands it over.
    StreamReplacer replacer(
        oldString, newString, [&](std::string_view bytes) { out.bytes.append(bytes); }, form);
    // substr clamps, so the last block is shorter when the text size is not a multiple of block.
    // An empty text gets no Feed at all.
    for (std::size_t at = 0; at < text.size(); at += block)
        replacer.Feed(text.substr(at, block));
    // Finish follows the last Feed and comes before Count is read, for every text including empty
    // ones.
    replacer.Finish();
    out.count = replacer.Count();
    return out;
}

Replaced Whole(std::string_view text, std::string_view oldString, std::string_view newString,
               CharacterForm form)
{
    Replaced out;
    out.bytes = ReplaceOccurrences(text, oldString, newString, nullptr, &out.count, form);
    return out;
}

void ExpectSameInEveryBlockSize(std::string_view text, std::string_view oldString, std::string_view newString,
                                CharacterForm form = CharacterForm::CodePage)
{
    // The whole-text result is the reference that each block size must reproduce, in bytes and in
    // count.
    const Replaced whole = Whole(text, oldString, newString, form);
    for (const std::size_t block : kBlockSizes) {
        const Replaced streamed = InBlocks(text, oldString, newString, form, block);
        // ASSERT ends the test at the first block size that differs, naming it and the inputs in
        // hex.
        ASSERT_EQ(ToHex(streamed.bytes), ToHex(whole.bytes))
            << "block " << block << ", text " << ToHex(text) << ", " << ToHex(oldString) << " -> "
            << ToHex(newString);
        ASSERT_EQ(streamed.count, whole.count) << "block " << block << ", text " << ToHex(text);
    }
}

struct StreamCase {
    const char* name;
    unsigned page;
    CharacterForm form;
    std::string text, oldString, newString;
};

void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.name;
}

class StreamTable : public testing::TestWithParam<StreamCase>
{
};

TEST_P(StreamTable, SameAsTheWholeText)
{
    const StreamCase& c = GetParam();
    // The code page decides which bytes are lead bytes, so each row sets it before any run.
    SetAnsiCodePage(c.page);
    ExpectSameInEveryBlockSize(c.text, c.oldString, c.newString, c.form);
}

// Worked example: "aaaaaaa" with "aaa" replaces at 0 and 3 and leaves the last "a", giving "bba"
// and a count of 2. In utf16_even_positions, "42 41" occurs at 1, 4 and 6 of 41 42 41 42 42 41 42
// 41. Only 4 and 6 are even, giving 41 42 41 42 7A 00 7A 00. In utf16_odd_text both 41 00 pairs go
// and the trailing 41 stays.
const StreamCase kStreamCases[] = {
    {"overlapping_candidates", 936, CharacterForm::CodePage, "aaaaaaa", "aaa", "b"},
    {"replacement_holding_old_string", 936, CharacterForm::CodePage, "aXaXa", "a", "aa"},
    {"long_old_string_across_blocks", 936, CharacterForm::CodePage, "xxabcdefgabcdefgyy", "abcdefg", "Z"},
    {"empty_result", 936, CharacterForm::CodePage, "ababab", "ab", ""},
    {"empty_text", 936, CharacterForm::CodePage, "", "a", "b"},
    {"empty_old_string", 936, CharacterForm::CodePage, "abc", "", "x"},
    {"nuls", 936, CharacterForm::CodePage, std::string("\0a\0\0a\0", 6), std::string("\0a", 2), "-"},
    {"match_on_second_byte_skipped", 936, CharacterForm::CodePage, Hex("88 41 42 43 41 42 43"), "ABC", "x"},
    // A run of lead-set bytes decides the kind of its last byte only at its end, blocks later.
    {"long_lead_run", 936, CharacterForm::CodePage, Hex("81 81 81 81 81 81 81 41 42 81 41 42"), "AB", "x"},
    {"chinese_whole", 936, CharacterForm::CodePage, Hex("B5 C4 B5 C4 41 B5 C4"), Hex("B5 C4"), Hex("B5 D8")},
    {"straddling_two_characters", 936, CharacterForm::CodePage, Hex("D6 D0 D6 D0 D6 D0"), Hex("D0 D6"), "x"},
    // After an occurrence the rest is judged on its own, so what follows it is no second byte.
    {"rest_judged_alone", 936, CharacterForm::CodePage, Hex("81 81 81 81 41"), Hex("81"), "x"},
    {"rest_judged_alone_before_ascii", 936, CharacterForm::CodePage, Hex("41 81 41 81 41"), Hex("41 81"),
     "y"},
    {"same_bytes_in_1252", 1252, CharacterForm::CodePage, Hex("88 41 42 43"), "ABC", "x"},
    {"utf8", 936, CharacterForm::Utf8, "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD\xA0", "\xE4\xBD\xA0", "x"},
    // UTF-16 occurrences begin on even positions only, also in a block that begins on an odd one.
    {"utf16_even_positions", 936, CharacterForm::Utf16, Hex("41 42 41 42 42 41 42 41"), Hex("42 41"),
     Hex("7A 00")},
    {"utf16_odd_text", 936, CharacterForm::Utf16, Hex("41 00 41 00 41"), Hex("41 00"), ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, StreamTable, testing::ValuesIn(kStreamCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Random texts of bytes that are lead bytes, second bytes, ASCII and NUL, so that candidates and block
// boundaries fall on every kind of byte.
TEST(StreamReplacer, AgreesWithTheWholeTextOnRandomTexts)
{
    std::mt19937 random(5);
    const unsigned char alphabet[] = {0x81, 0xB5, 0xC4, 0x41, 0x42, 0x00, 0x20};
    auto randomBytes = [&](std::size_t length) {
        std::string bytes(length, '\0');
        for (char& b : bytes)
            b = static_cast<char>(alphabet[random() % std::size(alphabet)]);
        return bytes;
    };
    const CharacterForm forms[] = {CharacterForm::CodePage, CharacterForm::Utf8, CharacterForm::Utf16};
    for (int round = 0; round < 1500; ++round) {
        // Every fifth round runs in 1252, the others in 936.
        SetAnsiCodePage(round % 5 == 0 ? 1252 : 936);
        const std::string text = randomBytes(random() % 48);
        const std::string oldString = randomBytes(1 + random() % 5);
        const std::string newString = randomBytes(random() % 3);
        // The character form cycles through code page, UTF-8 and UTF-16 by round.
        ExpectSameInEveryBlockSize(text, oldString, newString, forms[round % 3]);
    }
}

// The file's encoding as EncodingOfFile would say for these cases.
textio::FileEncoding Encoding(CharacterForm form, textio::TextEncoding mark)
{
    // Builds the encoding passed to ReplaceInFile for the marked cases; the unmarked ones pass a
    // default {}.
    textio::FileEncoding encoding;
    encoding.form = form;
    encoding.mark = mark;
    return encoding;
}

TEST(ReplaceInFile, WritesWhatTheWholeTextGivesBehindTheMark)
{
    SetAnsiCodePage(936);
    TempDir dir;
    // 5001 bytes B5 followed by C4. Counting pairs from the start, the B5 at 5000 begins a
    // character with C4, so "B5 C4" there is an occurrence, and only the end of the run shows it.
    const std::string longGbk = std::string(5000, '\xB5') + Hex("B5 C4");
    // In the gbk case the first 41 is the second byte of 88 41, so only the 41 at position 4 is
    // replaced. The marked cases keep their mark in front of the output and never match it. The
    // UTF-8 case replaces only the later EF BB BF. The UTF-16 case replaces only the 42 41 at even
    // position 4 after the mark.
    const struct {
        const char* name;
        std::string file;
        textio::FileEncoding encoding;
        std::string oldString, newString;
        std::int64_t count;
        std::string expected;
    } cases[] = {
        {"gbk", Hex("88 41 B5 C4 41 B5 C4"), {}, "A", "x", 1, Hex("88 41 B5 C4 78 B5 C4")},
        {"only at the end, after a long run of lead bytes",
         longGbk,
         {},
         Hex("B5 C4"),
         Hex("B5 D8"),
         1,
         std::string(5000, '\xB5') + Hex("B5 D8")},
        {"the result empty", "abab", {}, "ab", "", 2, ""},
        {"utf8 mark kept, not searched", Hex("EF BB BF 41 EF BB BF"),
         Encoding(CharacterForm::Utf8, textio::teUtf8), Hex("EF BB BF"), "x", 1, Hex("EF BB BF 41 78")},
        {"utf16 on even positions", Hex("FF FE 41 42 41 00 42 41"),
         Encoding(CharacterForm::Utf16, textio::teUtf16), Hex("42 41"), Hex("7A 00"), 1,
         Hex("FF FE 41 42 41 00 7A 00")},
    };
    for (const std::size_t block : kBlockSizes) {
        // The text block size is shared state read by ReplaceInFile, and every case runs in each
        // size.
        textio::SetTextBlockSize(block);
        for (const auto& c : cases) {
            // Rewritten each time, because the in-place run below changes in.txt.
            WriteFile(dir / "in.txt", c.file);
            const std::int64_t count =
                replace::ReplaceInFile(dir / "in.txt", dir / "out.txt", c.oldString, c.newString, c.encoding);
            EXPECT_EQ(count, c.count) << c.name << ", block " << block;
            EXPECT_EQ(ToHex(ReadFile(dir / "out.txt")), ToHex(c.expected)) << c.name << ", block " << block;
            // In place, as brasvel-cli replaces by default.
            replace::ReplaceInFile(dir / "in.txt", dir / "in.txt", c.oldString, c.newString, c.encoding);
            EXPECT_EQ(ToHex(ReadFile(dir / "in.txt")), ToHex(c.expected)) << c.name << ", block " << block;
        }
    }
    // Puts the shared block size back to 0 for the tests after this one.
    textio::SetTextBlockSize(0);
    // Only the two named files remain, so no temporary file is left behind.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.txt", "out.txt"}));
}

// Asks to stop at the first report.
class StopAtOnce : public platform::ProgressSink
{
public:
    void Advance(std::int64_t, std::int64_t) override {}
    // Reports cancellation every time it is asked, so the first check stops the replace.
    bool Cancelled() override { return true; }
};

TEST(ReplaceInFile, WritesNothingWithoutAnOccurrenceOrWhenStopped)
{
    SetAnsiCodePage(936);
    TempDir dir;
    // The only candidate begins on a second byte.
    WriteFile(dir / "in.txt", Hex("88 41 42 43"));
    // Without an occurrence the count is 0, and the folder check at the end shows new.txt is never
    // created.
    EXPECT_EQ(replace::ReplaceInFile(dir / "in.txt", dir / "new.txt", "ABC", "x", {}), 0);
    // Not even opened: a target that could not be written is no error then.
    EXPECT_EQ(replace::ReplaceInFile(dir / "in.txt", dir / "no" / "out.txt", "ABC", "x", {}), 0);
    // With an occurrence of "B" the target has to be created, and the missing folder makes that
    // throw.
    EXPECT_THROW(replace::ReplaceInFile(dir / "in.txt", dir / "no" / "out.txt", "B", "x", {}),
                 platform::FileCreateError);
    EXPECT_THROW(replace::ReplaceInFile(dir / "missing.txt", dir / "out.txt", "B", "x", {}),
                 platform::FileOpenError);

    WriteFile(dir / "old.txt", "keep");
    // A zero pause and one-byte blocks give progress a chance to be reported before the replace
    // ends, so StopAtOnce is reached. Both settings are put back afterwards.
    platform::Progress::SetPause(std::chrono::milliseconds{0});
    textio::SetTextBlockSize(1);
    StopAtOnce stop;
    EXPECT_THROW(replace::ReplaceInFile(dir / "in.txt", dir / "old.txt", "B", "x", {}, &stop),
                 platform::OperationCancelled);
    textio::SetTextBlockSize(0);
    platform::Progress::SetPause(std::chrono::milliseconds{50});
    // Cancelling leaves the existing target as it was.
    EXPECT_EQ(ReadFile(dir / "old.txt"), "keep");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.txt", "old.txt"}));
}

} // namespace
