/*
 * Tests for the piece-naming helpers: ExtensionOf takes the text from the last dot unless a
 * separator follows it, with the separators set by the path style. PieceFileName adds "_N" and the
 * extension to the input path. IsTextExtension accepts exactly seven lowercase extensions. The
 * Windows-style checks set the ANSI code page first, because a backslash that is the second byte
 * of a double-byte character does not separate.
 */
#include "split/piecename.h"

#include "platform/codepage.h"
#include "platform/pathtext.h"

#include <gtest/gtest.h>

namespace
{
using namespace brasvel::split;
using brasvel::platform::SetAnsiCodePage;
using brasvel::platform::TextOfPath;

// Posix style treats only '/' as a separator. A backslash or colon after the last dot stays in the
// extension, as in "a.b\\c" giving ".b\\c". A leading dot counts, so ".txt" is all extension, and
// a trailing dot gives ".".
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

// In this style '\\' and ':' end the extension but '/' does not, so "a.b/c" keeps ".b/c".
TEST(ExtensionOf, WindowsSeparatorsWithTheLeadByteTest)
{
    // Must come before the checks: under 936 the lead-byte test decides whether a 5C byte
    // separates.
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
    // Under 1252 the 95 byte is no lead byte, so the 5C after it separates and no extension is
    // left.
    SetAnsiCodePage(1252);
    EXPECT_EQ(ExtensionOf("C:\\x.\x95\x5C", PathStyle::Windows), "");
}

// Paths reach the core as UTF-8 on Windows: only '\\', '/' and ':' separate, with no lead-byte test (the
// UTF-8 form of 淺 is E6 B7 BA, its 936 form 9C 5C).
TEST(ExtensionOf, WindowsUtf8Paths)
{
    // Unlike the ANSI Windows style, '/' separates here too, and ':' still does.
    SetAnsiCodePage(936);
    const struct {
        std::string_view path;
        std::string_view extension;
    } cases[] = {
        {"C:\\my.docs\\readme", ""},
        {"C:/my.docs/readme", ""},
        {"a.b:c", ""},
        {"C:x.txt", ".txt"},
        {"C:\\d\\\xE6\xB7\xBA.txt", ".txt"},
        {"C:\\d\\x.\xE6\xB7\xBA", ".\xE6\xB7\xBA"},
        {"C:\\d\\\xED\x95\x9C.\xEA\xB8\x80", ".\xEA\xB8\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtensionOf(c.path, PathStyle::WindowsUtf8), c.extension) << c.path;
}

// The number is written in full decimal, even past 32 bits, and the extension keeps its case. A
// path with no extension gets only "_N", and a trailing dot is repeated, as in "notes._2.".
TEST(PieceFileName, PathNumberAndExtension)
{
    const struct {
        std::string_view input;
        std::int64_t number;
        std::string_view piece;
    } cases[] = {
        {"/work/notes.txt", 1, "/work/notes.txt_1.txt"},
        {"/work/notes.TXT", 12, "/work/notes.TXT_12.TXT"},
        {"/work/my.docs/readme", 3, "/work/my.docs/readme_3"},
        {"notes.", 2, "notes._2."},
        {"/w/a.bin", 5000000000, "/w/a.bin_5000000000.bin"},
#ifdef _WIN32
        {"C:\\w\\\xE6\xB7\xBA.txt", 1, "C:\\w\\\xE6\xB7\xBA.txt_1.txt"}, // UTF-8, as paths are here
#else
        {"/w/\xD6\xD0\xCE\xC4.txt", 1, "/w/\xD6\xD0\xCE\xC4.txt_1.txt"}, // bytes, not necessarily UTF-8
#endif
    };
    // TextOfPath turns the returned path back into bytes so it can be compared with the expected
    // text.
    for (const auto& c : cases)
        EXPECT_EQ(TextOfPath(PieceFileName(c.input, c.number)), c.piece) << c.input;
}

// Matching is exact and case-sensitive: uppercase, dotless, padded and near-miss forms are all
// rejected.
TEST(IsTextExtension, ExactlyTheSevenEntries)
{
    for (const char* text : {".txt", ".css", ".xml", ".html", ".shtml", ".js", ".htm"})
        EXPECT_TRUE(IsTextExtension(text)) << text;
    for (const char* other : {".Txt", ".TXT", ".log", ".text", "", ".", "txt", ".tx", ".txt ", ".json"})
        EXPECT_FALSE(IsTextExtension(other)) << other;
}

} // namespace
