#include "split/piecename.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace
{
using namespace brasvel::split;
using brasvel::platform::SetAnsiCodePage;

TEST(ExtensionOf, FromTheLastDotUnlessASeparatorFollows)
{
    const struct {
        std::string_view path;
        std::string_view extension;
    } cases[] = {
        {"a/b.tar.gz", ".gz"},
        {"a/my.docs/readme", ""},
        {"notes.", "."},
        {".txt", ".txt"},
        {"/d/.hidden", ".hidden"},
        {"plain", ""},
        {"", ""},
        {"a.b\\c", ".b\\c"},
        {"C:x.txt", ".txt"},
        {"a.b:c", ".b:c"},
        {"/d/\xD6\xD0.txt", ".txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtensionOf(c.path, PathStyle::Posix), c.extension) << c.path;
}

TEST(ExtensionOf, WindowsSeparatorsWithTheLeadByteTest)
{
    SetAnsiCodePage(936);
    EXPECT_EQ(ExtensionOf("C:\\my.docs\\readme", PathStyle::Windows), "");
    EXPECT_EQ(ExtensionOf("C:\\d\\a.txt", PathStyle::Windows), ".txt");
    EXPECT_EQ(ExtensionOf("a.b:c", PathStyle::Windows), "");
    EXPECT_EQ(ExtensionOf("a.b/c", PathStyle::Windows), ".b/c");
    // 95 5C is one character whose second byte is a backslash; 41 95 5C 5C ends with a real one.
    EXPECT_EQ(ExtensionOf("C:\\x.\x95\x5C", PathStyle::Windows), ".\x95\x5C");
    EXPECT_EQ(ExtensionOf("C:\\x.\x95\x5C\x5C"
                          "a",
                          PathStyle::Windows),
              "");
    SetAnsiCodePage(1252);
    EXPECT_EQ(ExtensionOf("C:\\x.\x95\x5C", PathStyle::Windows), "");
}

TEST(PieceFileName, PathNumberAndExtension)
{
    EXPECT_EQ(PieceFileName("/work/notes.txt", 1).native(), "/work/notes.txt_1.txt");
    EXPECT_EQ(PieceFileName("/work/notes.TXT", 12).native(), "/work/notes.TXT_12.TXT");
    EXPECT_EQ(PieceFileName("/work/my.docs/readme", 3).native(), "/work/my.docs/readme_3");
    EXPECT_EQ(PieceFileName("notes.", 2).native(), "notes._2.");
    EXPECT_EQ(PieceFileName("/w/a.bin", 5000000000).native(), "/w/a.bin_5000000000.bin");
    // Names are bytes, not necessarily UTF-8.
    EXPECT_EQ(PieceFileName("/w/\xD6\xD0\xCE\xC4.txt", 1).native(), "/w/\xD6\xD0\xCE\xC4.txt_1.txt");
}

TEST(IsTextExtension, ExactlyTheSevenEntries)
{
    for (const char* text : {".txt", ".css", ".xml", ".html", ".shtml", ".js", ".htm"})
        EXPECT_TRUE(IsTextExtension(text)) << text;
    for (const char* other : {".Txt", ".TXT", ".log", ".text", "", ".", "txt", ".tx", ".txt ", ".json"})
        EXPECT_FALSE(IsTextExtension(other)) << other;
}

} // namespace
