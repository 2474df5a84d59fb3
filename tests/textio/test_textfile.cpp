/*
 * Tests loading, converting and saving text files. A loaded file comes out as bytes of the ANSI
 * code page: a file with a UTF-16 mark, or one taken for UTF-8, is converted, and anything else is
 * kept byte for byte. Each load runs under several block sizes and against a reference loader, and
 * ConvertFile must write exactly what the load gives. Other tests check that a failed save or
 * refused losses leave the target untouched and no other file behind, using a ProgressSink
 * subclass that hears the losses a conversion reports.
 */
#include "textio/textfile.h"
#include "textio/textsource.h"

#include "platform/codepage.h"
#include "platform/fileerror.h"
#include "platform/pathtext.h"
#include "support/reference.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace
{
using brasvel::platform::TextOfPath;
using brasvel::test::Reason;
using brasvel::test::ReasonText;
using namespace brasvel::textio;
using brasvel::platform::SetAnsiCodePage;
using brasvel::test::Hex;
using brasvel::test::ReadFile;
using brasvel::test::TempDir;
using brasvel::test::ToHex;
using brasvel::test::WriteFile;
namespace fs = std::filesystem;

// One row of the load table: the code page set first, the file's bytes and the expected loaded
// bytes as hex, and the mark that TextSource reports.
struct LoadCase {
    const char* name;
    unsigned page;
    const char* file;
    TextEncoding encoding;
    const char* text;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoadTextTable : public testing::TestWithParam<LoadCase>
{
};

TEST_P(LoadTextTable, MarkAndText)
{
    const LoadCase& c = GetParam();
    SetAnsiCodePage(c.page);
    TempDir dir;
    const fs::path file = dir / "in.txt";
    WriteFile(file, Hex(c.file));
    EXPECT_EQ(TextSource(file).Encoding(), c.encoding);
    // The reference is checked first, so a failure there points at the table rather than at
    // reading in blocks.
    EXPECT_EQ(ToHex(brasvel::reference::LoadText(file)), c.text) << "the in-memory reference";
    // Read in blocks of every small size, characters and units are cut between two reads.
    for (const std::size_t block : {1, 2, 3, 7, 0}) {
        SetTextBlockSize(block);
        EXPECT_EQ(ToHex(LoadText(file)), c.text) << "block size " << block;
    }
    SetTextBlockSize(0);
}

// The converted file written in blocks is what SaveText writes of the loaded Text, also where a file taken
// for UTF-8 turns out not to be after blocks of it were written.
TEST_P(LoadTextTable, ConvertFileWritesTheLoadedText)
{
    const LoadCase& c = GetParam();
    SetAnsiCodePage(c.page);
    TempDir dir;
    WriteFile(dir / "in.txt", Hex(c.file));
    for (const std::size_t block : {1, 2, 3, 7, 0}) {
        SetTextBlockSize(block);
        ConvertFile(dir / "in.txt", dir / "out.txt");
        EXPECT_EQ(ToHex(ReadFile(dir / "out.txt")), c.text) << "block size " << block;
    }
    SetTextBlockSize(0);
    // Only the two named files remain, so no run, at any block size, leaves a temporary file
    // beside the output.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.txt", "out.txt"}));
}

// Worked rows: an odd last UTF-16 byte is taken as a unit of its own, so 41 00 42 loads as 41 42.
// A character the page lacks loads as one 3F per UTF-16 unit, two for the surrogate pair. A file
// that breaks UTF-8 anywhere, even at its very end, is kept unchanged. A partial UTF-8 mark and
// the big-endian FE FF are plain bytes.
const LoadCase kLoadCases[] = {
    {"empty", 936, "", teNone, ""},
    {"one_byte", 936, "C4", teNone, "C4"},
    {"utf16_mark_alone", 936, "FF FE", teUtf16, ""},
    {"utf8_mark_alone", 936, "EF BB BF", teUtf8, ""},
    {"ef_bb_alone_is_no_mark", 936, "EF BB", teNone, "EF BB"},
    {"ef_bb_then_other_byte_is_no_mark", 936, "EF BB 41 42", teNone, "EF BB 41 42"},
    {"utf16_odd_last_byte", 936, "FF FE 41 00 42", teUtf16, "41 42"},
    {"utf16_zero_unit_is_nul", 936, "FF FE 41 00 00 00 42 00", teUtf16, "41 00 42"},
    {"utf16_starting_with_zero_unit", 936, "FF FE 00 00", teUtf16, "00"},
    {"utf16_odd_zero_byte", 936, "FF FE 41 00 00", teUtf16, "41 00"},
    {"utf16_chinese", 936, "FF FE 60 4F", teUtf16, "C4 E3"},
    {"utf16_surrogate_pair", 936, "FF FE 3D D8 00 DE 41 00", teUtf16, "3F 3F 41"},
    {"utf16_odd_last_chinese", 936, "FF FE 60 4F E9", teUtf16, "C4 E3 A8 A6"},
    {"utf16_big_endian_is_no_mark", 936, "FE FF 00 41", teNone, "FE FF 00 41"},
    {"utf8_without_mark", 936, "E4 BD A0", teNone, "C4 E3"},
    {"utf8_with_mark", 936, "EF BB BF E4 BD A0", teUtf8, "C4 E3"},
    {"gbk_kept", 936, "C4 E3", teNone, "C4 E3"},
    {"gbk_after_utf8_mark_kept", 936, "EF BB BF C4 E3", teUtf8, "C4 E3"},
    {"gbk_overlong_looking_kept", 936, "C1 AA CD A8", teNone, "C1 AA CD A8"},
    {"four_byte_form", 936, "F0 9F 98 80 41", teNone, "3F 3F 41"},
    {"four_byte_form_with_mark", 936, "EF BB BF F0 9F 98 80 41", teUtf8, "3F 3F 41"},
    {"truncated_sequence_kept", 936, "41 C4", teNone, "41 C4"},
    {"utf8_then_malformed_kept", 936, "E4 BD A0 41 42 C4 E3", teNone, "E4 BD A0 41 42 C4 E3"},
    {"utf8_truncated_at_end_kept", 936, "E4 BD A0 E5 A5", teNone, "E4 BD A0 E5 A5"},
    {"ascii_then_gbk_kept", 936, "41 42 43 C4 E3", teNone, "41 42 43 C4 E3"},
    {"ascii_then_utf8", 936, "41 42 00 43 E4 BD A0", teNone, "41 42 00 43 C4 E3"},
    {"encoded_surrogate_kept", 936, "ED A0 80", teNone, "ED A0 80"},
    {"zero_bytes_kept", 936, "41 00 42", teNone, "41 00 42"},
    {"best_fit", 936, "C3 80", teNone, "A8 A4"},
    {"cp1252_utf8", 1252, "C3 A9 E4 BD A0", teNone, "E9 3F"},
    {"cp1252_utf16", 1252, "FF FE E9 00 60 4F", teUtf16, "E9 3F"},
    {"cp1252_gbk_kept", 1252, "C4 E3", teNone, "C4 E3"},
};

// Each instance is named after its case, so a failure names the row.
INSTANTIATE_TEST_SUITE_P(Files, LoadTextTable, testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveText, WritesEveryByte)
{
    TempDir dir;
    const fs::path file = dir / "out.txt";
    // Building the string with a length of 3 keeps the inner NUL, which a plain literal would cut
    // off.
    SaveText(file, std::string("A\0B", 3));
    EXPECT_EQ(ReadFile(file), std::string("A\0B", 3));

    WriteFile(file, "old content");
    // Saving an empty text truncates the file rather than leaving the old content.
    SaveText(file, "");
    EXPECT_EQ(ReadFile(file), "");
    SaveText(file, std::string("\0x\0", 3));
    EXPECT_EQ(ReadFile(file), std::string("\0x\0", 3));
    // No temporary file remains beside out.txt after the three saves.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.txt"});
}

TEST(SaveText, FailuresKeepTheTarget)
{
    TempDir dir;
    const fs::path readOnly = dir / "ro.txt";
    WriteFile(readOnly, "keep");
    // Leaving only owner read permission makes creating the target fail.
    fs::permissions(readOnly, fs::perms::owner_read, fs::perm_options::replace);
    try {
        SaveText(readOnly, "new");
        FAIL() << "no error";
    } catch (const brasvel::platform::FileCreateError& e) {
        // The message carries the path as text and the reason, and the old contents must survive.
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + TextOfPath(readOnly) + "\". " + ReasonText(Reason::ReadOnly));
    }
    EXPECT_EQ(ReadFile(readOnly), "keep");

#ifndef _WIN32 // no device that is always full on Windows
    try {
        // Writes to /dev/full fail, so this error comes from writing rather than from creating.
        SaveText("/dev/full", "x");
        FAIL() << "no error";
    } catch (const brasvel::platform::StreamWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Stream write error");
    }
#endif
    // Neither failed save leaves another file in the directory.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ro.txt"});
}

// Hears what conversions could not write as themselves.
class LossRecorder : public brasvel::platform::ProgressSink
{
public:
    void Advance(std::int64_t, std::int64_t) override {}
    bool Cancelled() override { return false; }
    // Each report is stored with its file, so a test can check both how many reports came and what
    // each one said.
    void CharactersLost(const fs::path& file, const brasvel::platform::ConversionLosses& losses) override
    {
        told.emplace_back(file, losses);
    }
    // The reports in the order they arrived.
    std::vector<std::pair<fs::path, brasvel::platform::ConversionLosses>> told;
};

// Losses are told once a conversion has reached the end of the file, and only then: a file taken for UTF-8
// that turns out not to be is its own bytes, with nothing lost.
TEST(LoadText, TellsLossesOfAConversionThatReachedTheEnd)
{
    struct Case {
        const char* name;
        const char* file;
        // questionMarks is how many characters came out as question marks and firstAt is where the
        // first one lies; a count of 0 means no report is expected, and firstAt is then unused.
        std::int64_t questionMarks, firstAt;
    };
    // firstAt counts bytes of the loaded text. In the first case the 41, the two bytes that E4 BD
    // A0 loads as, and the 0A come before the first mark, so it is 4; in the UTF-16 case only the
    // 41 precedes it, giving 1.
    const Case cases[] = {
        {"UTF-8, a character 936 lacks", "41 E4 BD A0 0A E2 82 A9 E2 82 A9", 2, 4},
        {"UTF-16", "FF FE 41 00 A9 20", 1, 1},
        {"UTF-8 at first, malformed later", "E2 82 A9 41 C4 E3", 0, -1},
        {"GBK", "C4 E3 41", 0, -1},
        {"no losses", "E4 BD A0", 0, -1},
    };
    SetAnsiCodePage(936);
    TempDir dir;
    for (const auto& c : cases) {
        // With block size 1 the end of the file is reached many reads after the first lost
        // character, and the report must still come exactly once.
        for (std::size_t block : {1, 0}) {
            SetTextBlockSize(block);
            WriteFile(dir / "a.txt", Hex(c.file));
            LossRecorder sink;
            LoadText(dir / "a.txt", &sink);
            // No report at all, including the file that looked like UTF-8 until a later byte and
            // was then kept as its own bytes.
            if (c.questionMarks == 0) {
                EXPECT_TRUE(sink.told.empty()) << c.name;
                continue;
            }
            ASSERT_EQ(sink.told.size(), 1u) << c.name << " block " << block;
            EXPECT_EQ(sink.told[0].first, dir / "a.txt");
            EXPECT_EQ(sink.told[0].second.questionMarks.characters, c.questionMarks) << c.name;
            EXPECT_EQ(sink.told[0].second.questionMarks.firstAt, c.firstAt) << c.name;
        }
    }
    SetTextBlockSize(0);
}

// Refuses every loss, as brasvel-cli convert --strict does.
class RefuseLosses : public LossRecorder
{
public:
    // Throwing from the report stops the conversion inside ConvertFile.
    void CharactersLost(const fs::path&, const brasvel::platform::ConversionLosses&) override
    {
        throw std::runtime_error("lost");
    }
};

TEST(ConvertFile, PutsNothingInPlaceWhenTheLossesAreRefused)
{
    SetAnsiCodePage(936);
    TempDir dir;
    // The input holds the same character that code page 936 lacks in the loss test above, so the
    // conversion reports a loss.
    WriteFile(dir / "in.txt", "A \xE2\x82\xA9 B");
    WriteFile(dir / "out.txt", "keep");
    for (const std::size_t block : {1, 0}) {
        SetTextBlockSize(block);
        RefuseLosses sink;
        EXPECT_THROW(ConvertFile(dir / "in.txt", dir / "out.txt", &sink), std::runtime_error);
        // The refused conversion must not replace the existing output.
        EXPECT_EQ(ReadFile(dir / "out.txt"), "keep");
    }
    SetTextBlockSize(0);
    // It must not leave a partly written file beside the output either.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.txt", "out.txt"}));
}

TEST(FileSizeOf, SizesAndFailsOnMissing)
{
    TempDir dir;
    WriteFile(dir / "a", "12345");
    EXPECT_EQ(FileSizeOf(dir / "a"), 5);
    // A missing file throws FileOpenError rather than returning a size.
    EXPECT_THROW(FileSizeOf(dir / "b"), brasvel::platform::FileOpenError);
}

} // namespace
