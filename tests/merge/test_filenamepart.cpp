/*
 * Tests for the functions that take the name part of a path. FileNamePartPosix cuts after the last
 * '/'. FileNamePartWindows cuts after the last backslash or drive colon that begins a character
 * under the current ANSI code page. On non-Windows builds FileNamePart must equal the POSIX form.
 * Each case sets its code page first, because lead bytes decide where a character begins. Results
 * are compared as hex so that differing byte strings print readably.
 */
#include "merge/filenamepart.h"

#include "platform/codepage.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace brasvel::merge;
using brasvel::platform::SetAnsiCodePage;
using brasvel::test::Hex;
using brasvel::test::ToHex;

// One table row: the name gtest shows for the case, the code page to set, the input path bytes and
// the expected name bytes.
struct NameCase {
    const char* name;
    unsigned page;
    std::string path;
    std::string expected;
};

// Lets gtest print a failing parameter by its case name instead of dumping the whole struct.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class PosixName : public testing::TestWithParam<NameCase>
{
};
class WindowsName : public testing::TestWithParam<NameCase>
{
};

TEST_P(PosixName, AfterLastSlash)
{
    // The code page is process-wide state, so every case sets its own before calling. The POSIX
    // cut must ignore it, as the UTF-8 folder under 936 shows.
    SetAnsiCodePage(GetParam().page);
    EXPECT_EQ(ToHex(FileNamePartPosix(GetParam().path)), ToHex(GetParam().expected));
#ifndef _WIN32
    // Off Windows the generic function must give exactly the POSIX result for every POSIX case.
    EXPECT_EQ(FileNamePart(GetParam().path), FileNamePartPosix(GetParam().path));
#endif
}

TEST_P(WindowsName, AfterLastSeparatorOnACharacter)
{
    // Here the page matters: whether a 5C byte is a separator depends on the byte before it.
    SetAnsiCodePage(GetParam().page);
    EXPECT_EQ(ToHex(FileNamePartWindows(GetParam().path)), ToHex(GetParam().expected));
}

const NameCase kPosixCases[] = {
    {"folders", 936, "/home/li/notes.txt", "notes.txt"},
    {"no_separator_shows_whole", 936, "notes.txt", "notes.txt"},
    {"backslash_is_a_name_byte", 936, "/home/a\\b.txt", "a\\b.txt"},
    {"ends_in_slash", 936, "/home/li/", ""},
    // The system's UTF-8 bytes of 淺 are lead-set bytes in 936; they must not hide the slash after them.
    {"utf8_folder_under_936", 936, "/home/" + Hex("E6 B7 BA") + "/a.txt", "a.txt"},
};

// Under 936, 9C is a lead byte, so in second_byte_backslash_936 the 5C after it is a trail byte
// and not a separator, and the cut falls after the first 5C. Under 1252 no byte leads, so the same
// bytes are cut after the last 5C, which leaves ".txt". In backslash_after_a_character, D6 D0 pair
// up, so the following 5C starts a character and counts.
const NameCase kWindowsCases[] = {
    {"folders", 936, "D:\\work\\notes.txt", "notes.txt"},
    {"drive_only", 936, "C:notes.txt", "notes.txt"},
    {"no_separator_shows_whole", 936, "notes.txt", "notes.txt"},
    {"slash_is_no_separator", 936, "D:\\a/b.txt", "a/b.txt"},
    // 淺 is 9C 5C: its second byte is the code of the backslash.
    {"second_byte_backslash_936", 936, Hex("43 3A 5C 9C 5C 2E 74 78 74"), Hex("9C 5C 2E 74 78 74")},
    {"same_bytes_1252", 1252, Hex("43 3A 5C 9C 5C 2E 74 78 74"), ".txt"},
    {"backslash_after_a_character", 936, Hex("43 3A 5C D6 D0 5C 61"), "a"},
};

// Names each instantiated test after its case, such as Cases/PosixName.AfterLastSlash/folders.
auto CaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Cases, PosixName, testing::ValuesIn(kPosixCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Cases, WindowsName, testing::ValuesIn(kWindowsCases), CaseName);

} // namespace
