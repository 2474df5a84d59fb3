/*
 * Tests for MergePlain, which joins the listed files byte for byte into a target. A byte-order
 * mark is not stripped, a file listed twice is copied twice, and a file larger than a copy block
 * comes through whole. A target that is also listed is read with its old content. The failure
 * cases check that an unopenable input, or an uncreatable or unwritable target, raises the
 * matching file error. An existing target and its folder must stay as they were. The fixture
 * writes the shared inputs into a fresh temporary folder for each test.
 */
#include "merge/plainmerge.h"

#include "platform/fileerror.h"
#include "platform/pathtext.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using brasvel::merge::MergePlain;
using brasvel::platform::TextOfPath;
using brasvel::test::Hex;
using brasvel::test::ReadFile;
using brasvel::test::Reason;
using brasvel::test::ReasonText;
using brasvel::test::TempDir;
using brasvel::test::ToHex;
using brasvel::test::WriteFile;
namespace fs = std::filesystem;

// Files every case can list: small ones, and one larger than any copy block.
class PlainMerge : public testing::Test
{
protected:
    // big holds 9 MiB plus 7 bytes of seeded pseudo-random data, so its length is not a multiple
    // of a power-of-two block.
    PlainMerge()
    {
        WriteFile(dir / "abc", "abc");
        WriteFile(dir / "def", "def");
        WriteFile(dir / "bom", Hex("EF BB BF") + "def");
        WriteFile(dir / "empty", "");
        std::mt19937 random(3);
        big.resize((9 << 20) + 7);
        for (char& b : big)
            b = static_cast<char>(random());
        WriteFile(dir / "big", big);
    }

    // Turns bare names into paths in the fixture's folder. The names need not exist, so failure
    // cases can list "missing".
    std::vector<fs::path> List(std::initializer_list<const char*> names) const
    {
        std::vector<fs::path> files;
        for (const char* name : names)
            files.push_back(dir / name);
        return files;
    }

    TempDir dir;
    std::string big;
};

TEST_F(PlainMerge, JoinsBytesUnchanged)
{
    const struct {
        std::initializer_list<const char*> list;
        std::string expected;
    } cases[] = {
        {{"abc", "def"}, "abcdef"},
        {{"abc", "bom"}, "abc" + Hex("EF BB BF") + "def"}, // the mark stays between
        {{"abc", "abc"}, "abcabc"},                        // listed twice, copied twice
        {{"empty", "abc", "empty"}, "abc"},
        {{"abc", "big", "def", "big"}, "abc" + big + "def" + big},
    };
    for (const auto& c : cases) {
        MergePlain(List(c.list), dir / "out");
        const std::string merged = ReadFile(dir / "out");
        EXPECT_EQ(merged.size(), c.expected.size());
        // Compares with EXPECT_TRUE, so a mismatch in a big case prints only the first 32 bytes as
        // hex.
        EXPECT_TRUE(merged == c.expected) << ToHex(merged.substr(0, 32));
    }
}

TEST_F(PlainMerge, OutputInTheListIsReadWithItsOldContent)
{
    WriteFile(dir / "out", "old");
    // The target is listed twice; both readings give "old", not the bytes this merge is writing.
    MergePlain(List({"abc", "out", "def", "out"}), dir / "out");
    EXPECT_EQ(ReadFile(dir / "out"), "abcolddefold");
}

TEST_F(PlainMerge, UnreadableListedFileLeavesTheTargetAsItWas)
{
    WriteFile(dir / "out", "keep");
    const auto before = dir.Entries();
    try {
        MergePlain(List({"abc", "missing", "def"}), dir / "out");
        FAIL() << "no error";
    } catch (const brasvel::platform::FileOpenError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open file \"" + TextOfPath(dir / "missing") + "\". " + ReasonText(Reason::NoFile));
    }
    // A folder listed as an input is an open error too, and it also leaves "keep" in place.
    EXPECT_THROW(MergePlain(List({"abc", "."}), dir / "out"), brasvel::platform::FileOpenError);
    EXPECT_EQ(ReadFile(dir / "out"), "keep");
    EXPECT_EQ(dir.Entries(), before); // no temporary file left
}

TEST_F(PlainMerge, OutputErrorsAreReported)
{
    // A target in a folder that does not exist fails as a create error.
    EXPECT_THROW(MergePlain(List({"abc"}), dir / "no-folder" / "out"), brasvel::platform::FileCreateError);
#ifndef _WIN32 // no device that is always full on Windows
    // /dev/full fails writes, which must surface as a stream write error.
    EXPECT_THROW(MergePlain(List({"abc", "big"}), "/dev/full"), brasvel::platform::StreamWriteError);
#endif
}

} // namespace
