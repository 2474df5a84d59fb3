// split, join, merge and replace keep each file's own encoding; only convert converts.
#include "cliprocess.h"

#include "support/testsupport.h"
#include "textio/characterform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

namespace
{
using namespace brasvel::test;
namespace fs = std::filesystem;

// The UTF-8 byte-order mark. A file that begins with it is its own kind, and the first piece of a
// split must keep it.
const std::string kUtf8Mark = "\xEF\xBB\xBF";
// The UTF-16 little-endian byte-order mark, put before Utf16Bytes output to make a marked UTF-16
// file.
const std::string kUtf16Mark = "\xFF\xFE";

// Lines of Chinese, a character outside the BMP (four bytes in UTF-8, a surrogate pair in UTF-16), CR LF
// breaks, a marker, and a line longer than a piece.
std::u16string Units()
{
    std::u16string text;
    for (int i = 0; i < 12; ++i) {
        text += u"你好世界 line \U0001F600 ";
        text += static_cast<char16_t>(u'0' + i % 10);
        text += i % 3 ? u"\n" : u"\r\n";
        if (i % 4 == 1)
            text += u"标记 after the marker\n";
    }
    // Twenty repeats with no break make one line of 200 UTF-8 bytes (3+3+4 each), longer than a
    // 37-byte piece.
    for (int i = 0; i < 20; ++i)
        text += u"长行\U0001F600";
    text += u"\nend";
    return text;
}

// Converts UTF-16 units to UTF-8 bytes. A high surrogate is joined with the next unit into one
// code point, then one to four bytes are written according to the code point's range.
std::string Utf8(std::u16string_view units)
{
    std::string bytes;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes below 0x800: U+00C0 gives 0xC0 >> 6 = 3 and 0xC0 & 0x3F = 0, so C3 80.
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Four bytes from 0x10000 up: U+1F600 gives F0 9F 98 80.
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

// The same lines in GBK: 你好世界, 标记, 长行 (no character outside the BMP).
std::string Gbk()
{
    const std::string hello = Hex("C4 E3 BA C3 CA C0 BD E7");
    std::string text;
    for (int i = 0; i < 12; ++i) {
        text += hello + " line " + std::to_string(i % 10) + (i % 3 ? "\n" : "\r\n");
        if (i % 4 == 1)
            text += Hex("B1 EA BC C7") + " after the marker\n";
    }
    for (int i = 0; i < 30; ++i)
        text += Hex("B3 A4 D0 D0");
    return text + "\nend";
}

std::string Binary()
{
    // A fixed seed gives the same 1200 bytes on every run, so failures can be repeated.
    std::mt19937 random(7);
    std::string bytes(1200, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    // The marker in GBK occurs too, after a byte that ends a character.
    for (std::size_t at = 200; at < bytes.size(); at += 300)
        bytes.replace(at, 5, "\n" + Hex("B1 EA BC C7"));
    return bytes;
}

// Selects how piece boundaries are checked: Gbk only under code page 936, Binary not at all.
enum class Kind { Gbk, Utf8, Utf8Mark, Utf16, Binary };

struct Input {
    const char* name;
    Kind kind;
    std::string bytes;
};

// The names matter: split names the pieces and the .sha256 list after them, and join is given
// "<name>.sha256".
std::vector<Input> Inputs()
{
    return {
        {"gbk.txt", Kind::Gbk, Gbk()},
        {"utf8.txt", Kind::Utf8, Utf8(Units())},
        {"utf8mark.txt", Kind::Utf8Mark, kUtf8Mark + Utf8(Units())},
        {"utf16.txt", Kind::Utf16, kUtf16Mark + Utf16Bytes(Units())},
        {"data.bin", Kind::Binary, Binary()},
    };
}

// Whether every piece boundary lies between two characters of the file's encoding.
void ExpectWholeCharacters(const Input& input, const std::vector<std::string>& pieces, unsigned codePage,
                           const std::string& label)
{
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        const bool last = i + 1 == pieces.size();
        switch (input.kind) {
        case Kind::Utf8:
        case Kind::Utf8Mark: {
            // A fresh checker per piece, so a character cut at a boundary cannot be completed by
            // the next piece and fails the check.
            brasvel::textio::Utf8Check check;
            EXPECT_TRUE(check.Feed(piece) && check.Finish())
                << label << ": piece " << i + 1 << " is not UTF-8";
            break;
        }
        case Kind::Utf16:
            // Every piece but the last must hold whole 16-bit units.
            if (!last) {
                EXPECT_EQ(piece.size() % 2, 0u) << label << ": piece " << i + 1;
            }
            // Little-endian, so piece[1] is the high byte of the first unit. DC to DF there means
            // a low surrogate, the second half of a pair whose first half ended the previous
            // piece.
            if (i > 0 && piece.size() >= 2) {
                const auto high = static_cast<unsigned char>(piece[1]);
                EXPECT_FALSE(high >= 0xDC && high <= 0xDF)
                    << label << ": piece " << i + 1 << " begins on a low surrogate";
            }
            break;
        case Kind::Gbk:
            // 936: a piece never ends on a lead byte, counted from its own start.
            if (codePage == 936 && !last) {
                // Walks the piece as GBK from its own start: a byte of 0x81 or more takes two
                // bytes, any other byte one. For C4 E3 20 the walk goes 0, 2, 3 and ends exactly
                // at the size. A piece ending on a lead byte overshoots by one.
                std::size_t at = 0;
                while (at < piece.size())
                    at += static_cast<unsigned char>(piece[at]) >= 0x81 ? 2 : 1;
                EXPECT_EQ(at, piece.size()) << label << ": piece " << i + 1 << " ends inside a character";
            }
            break;
        case Kind::Binary:
            break;
        }
    }
    // The mark stays at the front of the first piece and is not stripped.
    if (input.kind == Kind::Utf8Mark) {
        EXPECT_EQ(pieces.front().substr(0, 3), kUtf8Mark) << label;
    }
    if (input.kind == Kind::Utf16) {
        EXPECT_EQ(pieces.front().substr(0, 2), kUtf16Mark) << label;
    }
}

// Each of the five inputs is split in seven modes under two code pages, checked for whole
// characters, then removed and rebuilt by join from its list. The rebuilt file must equal the
// original bytes.
TEST(CliEncodings, SplitThenJoinGivesTheFileBackInEveryEncodingAndMode)
{
    const std::vector<std::vector<std::string>> modes = {
        {"--size", "37"},
        {"--size", "4"}, // the longest character of any encoding here: none is refused
        {"--parts", "5"},
        {"--marker", "标记"},
        {"--lines", "--size", "37"},
        {"--lines", "--size", "3"},
        {"--lines", "--parts", "5"},
    };
    // The pieces of a file in UTF-8 or UTF-16 do not depend on the code page.
    std::map<std::string, std::vector<std::string>> piecesOf;
    for (const unsigned codePage : {936u, 1252u}) {
        for (const Input& input : Inputs()) {
            for (const auto& mode : modes) {
                std::string label = std::to_string(codePage) + " " + input.name;
                for (const std::string& word : mode)
                    label += " " + word;
                // The marker is a character that code page 1252 lacks.
                const bool markerUnfit = mode[0] == "--marker" && codePage == 1252 &&
                                         (input.kind == Kind::Gbk || input.kind == Kind::Binary);
                TempDir dir;
                WriteFile(dir / input.name, input.bytes);
                std::vector<std::string> arguments = {"--codepage", std::to_string(codePage), "split",
                                                      "--checksums"};
                arguments.insert(arguments.end(), mode.begin(), mode.end());
                arguments.push_back(input.name);
                const CliResult split = RunCli(arguments, dir.Path());
                if (markerUnfit) {
                    // The refusal is a usage error, status 2, and continue skips the piece checks
                    // and the join.
                    EXPECT_EQ(split.status, 2) << label;
                    EXPECT_NE(split.err.find("--marker: U+6807 has no form in code page 1252"),
                              std::string::npos)
                        << label << ": " << split.err;
                    continue;
                }
                ASSERT_EQ(split.status, 0) << label << ": " << split.err;
                const std::vector<std::string> pieces = PieceContents(dir / input.name);
                // More than two pieces for each mode, so every mode really cuts the file.
                EXPECT_GT(pieces.size(), 2u) << label;
                ExpectWholeCharacters(input, pieces, codePage, label);
                if (input.kind != Kind::Gbk && input.kind != Kind::Binary) {
                    // The key drops the code page, everything up to the first space: "936 utf8.txt
                    // --size 37" becomes "utf8.txt --size 37". try_emplace stores the 936 pieces,
                    // and the 1252 run must produce identical ones.
                    auto [known, added] = piecesOf.try_emplace(label.substr(label.find(' ') + 1), pieces);
                    EXPECT_TRUE(added || known->second == pieces) << label;
                }

                // With the input gone, the final comparison can only pass if join rebuilt it from
                // the pieces.
                fs::remove(dir / input.name);
                const CliResult join = RunCli({"join", std::string(input.name) + ".sha256"}, dir.Path());
                ASSERT_EQ(join.status, 0) << label << ": " << join.err;
                EXPECT_EQ(ReadFile(dir / input.name), input.bytes) << label;
            }
        }
    }
}

// Each case runs under both code pages, except gbk, which runs only under 936. The file must come
// out with exactly the expected bytes, compared as hex.
TEST(CliEncodings, ReplaceKeepsTheEncodingAndMatchesOnItsCharacters)
{
    const struct {
        const char* name;
        std::string before;
        std::vector<std::string> arguments; // OLD NEW
        std::string after;
        const char* says;
    } cases[] = {
        {"utf-8 under 1252",
         Utf8(u"你好 世界 世界\n"),
         {"世界", "₩😀"},
         Utf8(u"你好 ₩😀 ₩😀\n"),
         "2 occurrences"},
        {"utf-8 mark", kUtf8Mark + Utf8(u"a 世界"), {"世界", "x"}, kUtf8Mark + Utf8(u"a x"), "1 occurrence"},
        // Under 936 the lead-byte rule would take AD 41 for one character.
        {"utf-8 is no code page", Utf8(u"中A"), {"A", "B"}, Utf8(u"中B"), "1 occurrence"},
        {"utf-16",
         kUtf16Mark + Utf16Bytes(u"你好\U0001F600 世界"),
         {"世界", "😀"},
         kUtf16Mark + Utf16Bytes(u"你好\U0001F600 \U0001F600"),
         "1 occurrence"},
        // 42 41 00 4E: "A" is 41 00, here at an odd offset across two characters.
        {"utf-16 odd offset",
         kUtf16Mark + Utf16Bytes(u"\u4142\u4E00A"),
         {"A", "B"},
         kUtf16Mark + Utf16Bytes(u"\u4142\u4E00B"),
         "1 occurrence"},
        {"gbk", Hex("C4 E3 BA C3 20 41"), {"A", "你"}, Hex("C4 E3 BA C3 20 C4 E3"), "1 occurrence"},
    };
    for (const auto& c : cases) {
        for (const char* codePage : {"936", "1252"}) {
            if (std::string(c.name) == "gbk" && std::string(codePage) == "1252")
                continue;
            TempDir dir;
            WriteFile(dir / "t.txt", c.before);
            const CliResult result = RunCli(
                {"--codepage", codePage, "replace", c.arguments[0], c.arguments[1], "t.txt"}, dir.Path());
            ASSERT_EQ(result.status, 0) << c.name << " " << codePage << ": " << result.err;
            // stderr reports the count of replacements, as "1 occurrence" or "N occurrences".
            EXPECT_NE(result.err.find(c.says), std::string::npos) << c.name << ": " << result.err;
            EXPECT_EQ(ToHex(ReadFile(dir / "t.txt")), ToHex(c.after)) << c.name << " " << codePage;
        }
    }
}

// Each argument holds a character that has no form in the target file's encoding. The run must
// fail with status 2 and leave the folder as it was, with no new file.
TEST(CliEncodings, AnArgumentTheEncodingCannotHoldIsAUsageError)
{
    const std::string latin1 = "caf\xE9 ab\n"; // not UTF-8: code page 1252
    const struct {
        const char* name;
        std::string codePage;
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {"replace NEW",
         "936",
         {"replace", "ab", "₩", "t.txt"},
         "NEW: U+20A9 has no form in code page 936, the encoding of 't.txt'"},
        {"replace OLD", "1252", {"replace", "你", "x", "t.txt"}, "OLD: U+4F60 has no form in code page 1252"},
        {"best fit is no form",
         "936",
         {"replace", "ab", "À", "t.txt"},
         "NEW: U+00C0 has no form in code page 936"},
        {"split marker", "1252", {"split", "--marker", "你", "t.txt"}, "--marker: U+4F60 has no form"},
        {"merge END",
         "1252",
         {"merge", "-o", "out.txt", "--markers", "ab", "你", "t.txt"},
         "END: U+4F60 has no form"},
        // A file of ASCII only is the code page's.
        {"ascii file",
         "1252",
         {"replace", "ab", "你", "a.txt"},
         "NEW: U+4F60 has no form in code page 1252, the encoding of 'a.txt'"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Under 936, t.txt gets a two-byte GBK character, a space and ab; under 1252, a Latin-1
        // line that is not UTF-8. Either way, the file's encoding is the code page.
        WriteFile(dir / "t.txt", c.codePage == "936" ? Hex("C4 E3 20 61 62") : latin1);
        WriteFile(dir / "a.txt", "plain ab\n");
        std::vector<std::string> arguments = {"--codepage", c.codePage};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CliResult result = RunCli(arguments, dir.Path());
        EXPECT_EQ(result.status, 2) << c.name;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.name << ": " << result.err;
        // Only the two inputs may remain, so the refusal writes no output and no temporary file.
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.txt", "t.txt"})) << c.name;
        EXPECT_EQ(ReadFile(dir / "a.txt"), "plain ab\n");
    }
}

// Merge keeps each span from <b> to </b>, markers included, from every file in order, and writes
// them in the first file's encoding. Plain ASCII joins UTF-8, but not UTF-16. Differing encodings
// are a usage error with status 2 and no output.
TEST(CliEncodings, MergeByMarkersWritesTheEncodingOfItsFirstFile)
{
    const std::string utf8a = Utf8(u"前 <b>你好</b> 后\n");
    const std::string utf8b = kUtf8Mark + Utf8(u"<b>\U0001F600</b>");
    const std::string utf16a = kUtf16Mark + Utf16Bytes(u"前 <b>你好</b> 后\n");
    const std::string utf16b = kUtf16Mark + Utf16Bytes(u"<b>\U0001F600</b>");
    const std::string gbk = Hex("C7 B0 20") + "<b>" + Hex("C4 E3") + "</b>";
    const std::string ascii = "x <b>ascii</b>";
    const struct {
        const char* name;
        std::vector<std::pair<const char*, std::string>> files;
        int status;
        std::string merged; // or what the error says
    } cases[] = {
        {"utf-8", {{"a", utf8a}, {"b", utf8b}}, 0, Utf8(u"<b>你好</b><b>\U0001F600</b>")},
        {"utf-16 keeps its mark",
         {{"a", utf16a}, {"b", utf16b}},
         0,
         kUtf16Mark + Utf16Bytes(u"<b>你好</b><b>\U0001F600</b>")},
        {"ascii goes with utf-8", {{"a", ascii}, {"b", utf8b}}, 0, Utf8(u"<b>ascii</b><b>\U0001F600</b>")},
        {"utf-16 and utf-8",
         {{"a", utf16a}, {"b", utf8a}},
         2,
         "merge: 'b' is UTF-8, but 'a' is UTF-16 (little-endian, with a byte-order mark)"},
        {"gbk and utf-8", {{"a", gbk}, {"b", utf8a}}, 2, "merge: 'b' is UTF-8, but 'a' is code page 936"},
        {"ascii and utf-16", {{"a", ascii}, {"b", utf16b}}, 2, "merge: 'a' is ASCII, but 'b' is UTF-16"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // The code page is fixed at 936, so the GBK input is read as that code page, as the error
        // text of the gbk case expects.
        std::vector<std::string> arguments = {"--codepage", "936",       "merge", "-o",
                                              "out",        "--markers", "<b>",   "</b>"};
        for (const auto& [name, bytes] : c.files) {
            WriteFile(dir / name, bytes);
            arguments.push_back(name);
        }
        const CliResult result = RunCli(arguments, dir.Path());
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
        // Compared as hex; on a refusal, the merged field holds the expected error text instead,
        // and out must not exist.
        if (c.status == 0) {
            EXPECT_EQ(ToHex(ReadFile(dir / "out")), ToHex(c.merged)) << c.name;
        } else {
            EXPECT_NE(result.err.find(c.merged), std::string::npos) << c.name << ": " << result.err;
            EXPECT_FALSE(fs::exists(dir / "out")) << c.name;
        }
    }
}

} // namespace
