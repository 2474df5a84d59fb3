/*
 * Checks how a text file's character form is judged. A streaming UTF-8 validator must give the
 * same verdict whether its bytes arrive all at once or one at a time. UTF-8 is converted to UTF-16
 * bytes. A per-file verdict combines a leading mark with a whole-file UTF-8 check, and it runs
 * under several text block sizes so that marks and sequences are cut between reads.
 */
#include "textio/characterform.h"
#include "textio/textsource.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace
{
using brasvel::test::Hex;
using brasvel::test::TempDir;
using brasvel::test::ToHex;
using brasvel::test::WriteFile;
using namespace brasvel::textio;

TEST(Utf8Check, WellFormedOnlyWhateverTheBlocks)
{
    const struct {
        const char* name;
        std::string bytes;
        bool good;
    } cases[] = {
        {"ascii", "plain text\n", true},
        {"two, three and four bytes", "\xC3\x80 \xE4\xBD\xA0 \xF0\x9F\x98\x80", true},
        {"highest", "\xF4\x8F\xBF\xBF", true},
        {"overlong two", "\xC0\x80", false},
        {"overlong three", "\xE0\x9F\xBF", false},
        {"overlong four", "\xF0\x8F\xBF\xBF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lone continuation", "a\x80", false},
        {"truncated at the end", "a\xE4\xBD", false},
        {"gbk", Hex("C4 E3 BA C3"), false},
    };
    // Utf8Check carries a partial sequence from one Feed call to the next, so the byte-wise run
    // must reach the same answer; Finish is where a sequence cut off at the end, as in the
    // truncated case, turns the verdict false.
    for (const auto& c : cases) {
        // Whole, and fed one byte at a time.
        Utf8Check whole;
        whole.Feed(c.bytes);
        EXPECT_EQ(whole.Finish(), c.good) << c.name;
        Utf8Check bytewise;
        for (const char byte : c.bytes)
            bytewise.Feed(std::string_view(&byte, 1));
        EXPECT_EQ(bytewise.Finish(), c.good) << c.name;
    }
}

TEST(Utf8ToUtf16Bytes, PairsAboveTheBmpAndRefusesMalformedInput)
{
    std::string out;
    ASSERT_TRUE(Utf8ToUtf16Bytes("A\xE4\xBD\xA0\xF0\x9F\x98\x80", out));
    // The output is little-endian units: A gives 41 00, and the four-byte sequence becomes the
    // pair 3D D8 00 DE.
    EXPECT_EQ(ToHex(out), "41 00 60 4F 3D D8 00 DE");
    // An encoded surrogate is refused as malformed, just as Utf8Check refuses it above.
    EXPECT_FALSE(Utf8ToUtf16Bytes("\xED\xA0\x80", out));
}

TEST(EncodingOfFile, MarkOrTheWholeFileDecides)
{
    const std::string utf8 = "\xE4\xBD\xA0\xE5\xA5\xBD";
    // A mark decides the form on its own, even before bytes that are not UTF-8. Without a mark,
    // the form is UTF-8 only when the whole file is well-formed and not all ASCII. The ascii flag
    // is set only for mark-less files whose every byte is ASCII, the empty file included.
    const struct {
        const char* name;
        std::string bytes;
        CharacterForm form;
        TextEncoding mark;
        bool ascii;
    } cases[] = {
        {"utf-16 mark",
         "\xFF\xFE"
         "A",
         CharacterForm::Utf16, teUtf16, false},
        {"utf-8 mark", "\xEF\xBB\xBF" + Hex("C4 E3"), CharacterForm::Utf8, teUtf8, false},
        {"utf-8", "ab " + utf8, CharacterForm::Utf8, teNone, false},
        {"gbk", Hex("C4 E3 BA C3"), CharacterForm::CodePage, teNone, false},
        // UTF-8 up to a byte near the end: the code page's after all.
        {"utf-8 then not", utf8 + std::string(3000, 'a') + "\xE9", CharacterForm::CodePage, teNone, false},
        {"ascii", "abc\n", CharacterForm::CodePage, teNone, true},
        {"empty", "", CharacterForm::CodePage, teNone, true},
    };
    // Block size 1 cuts every mark and multi-byte sequence across reads, and 7 cuts some of them;
    // 0 is the value restored at the end so that later tests are not affected.
    for (const std::size_t block : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
        SetTextBlockSize(block);
        for (const auto& c : cases) {
            TempDir dir;
            WriteFile(dir / "f", c.bytes);
            const FileEncoding encoding = EncodingOfFile(dir / "f");
            EXPECT_EQ(encoding.form, c.form) << c.name;
            EXPECT_EQ(encoding.mark, c.mark) << c.name;
            EXPECT_EQ(encoding.ascii, c.ascii) << c.name;
        }
    }
    SetTextBlockSize(0);
}

} // namespace
