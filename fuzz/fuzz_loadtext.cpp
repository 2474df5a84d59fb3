// Loading a Text from arbitrary bytes: LoadText reading the file in blocks, and the whole file decoded in
// memory (the reference of the tests).
// Input: one byte choosing the code page (bit 0), the mark put before the body (bits 1-2, mod 3: none,
// FF FE, EF BB BF), small blocks (bit 3: 1 to 13 bytes, by the body's length) and whether the body is
// repeated to more than 64 KiB (bits 4-7 all set), then the body. The repetition lets the end of
// Utf8ToAnsi's first slice fall anywhere in a character; it is rare because it is slow.
// Properties: the mark is recognised exactly as textfile.h says; LoadText equals the decoding in memory; a
// UTF-16 result has a NUL for each zero unit and no other, is one to two bytes per unit, ends on no lead byte and equals the conversion of
// each character on its own; well-formed UTF-8 (checked here by RFC 3629) equals Utf8ToAnsi's conversion and
// that of its UTF-16 units, keeping its NULs; anything else comes back unchanged.

#include "fuzzsupport.h"

#include "platform/codepage.h"
#include "support/reference.h"
#include "textio/textfile.h"
#include "textio/textsource.h"

#include <algorithm>
#include <string>

using namespace brasvel;
using fuzz::Hex;
using textio::TextEncoding;

namespace
{

const char* const kMarks[] = {"", "\xFF\xFE", "\xEF\xBB\xBF"};

std::string ShowUnits(std::u16string_view units)
{
    std::string out;
    for (const char16_t u : units) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(u));
        out += buffer;
    }
    return out;
}

// Well-formed UTF-8 by RFC 3629 (shortest forms, no surrogates, nothing above U+10FFFF) into UTF-16 units;
// false for anything else.
bool DecodeUtf8(std::string_view bytes, std::u16string& units)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        std::size_t length;
        char32_t value;
        char32_t least;
        if (first < 0x80) {
            units.push_back(first);
            ++i;
            continue;
        } else if (first >= 0xC2 && first <= 0xDF) {
            length = 2, value = first & 0x1F, least = 0x80;
        } else if (first >= 0xE0 && first <= 0xEF) {
            length = 3, value = first & 0x0F, least = 0x800;
        } else if (first >= 0xF0 && first <= 0xF4) {
            length = 4, value = first & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (bytes.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = value << 6 | (next & 0x3F);
        }
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        if (value < 0x10000) {
            units.push_back(static_cast<char16_t>(value));
        } else {
            units.push_back(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
        }
        i += length;
    }
    return true;
}

// Little-endian units; an odd last byte is a unit whose high byte is zero.
std::u16string Utf16Units(std::string_view bytes)
{
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const unsigned low = static_cast<unsigned char>(bytes[i]);
        const unsigned high = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        units.push_back(static_cast<char16_t>(low | high << 8));
    }
    return units;
}

// The page's conversion taken one character at a time (a surrogate pair is one, a lone surrogate one):
// the converter keeps no state between characters, so the whole must equal its parts.
std::string ConvertEachCharacter(std::u16string_view units)
{
    std::string out;
    for (std::size_t i = 0; i < units.size();) {
        const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() &&
                          units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        const std::size_t length = pair ? 2 : 1;
        out += platform::WideToAnsi(units.substr(i, length));
        i += length;
    }
    return out;
}

// The bytes are whole characters of the page: no lead byte without its second byte, and in 936 every
// second byte in 40..7E or 80..FE.
void CheckWellFormedInPage(std::string_view text, const char* what)
{
    const std::vector<textio::ByteKind> kinds = fuzz::KindsByWalking(text);
    FUZZ_CHECK(kinds.empty() || kinds.back() != textio::ByteKind::Lead, what, {"text", Hex(text)});
    if (platform::AnsiCodePage() == 936) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            FUZZ_CHECK(kinds[i] != textio::ByteKind::Trail || (b >= 0x40 && b <= 0xFE && b != 0x7F), what,
                       {"text", Hex(text)}, {"index", std::to_string(i)});
        }
    }
}

void CheckUtf16(std::string_view bytes, const textio::Text& text)
{
    const std::u16string units = Utf16Units(bytes);
    const auto zeros = [](const auto& s) { return std::count(s.begin(), s.end(), 0); };
    FUZZ_CHECK(zeros(text) == zeros(units), "a UTF-16 result has a NUL for each zero unit and no other",
               {"units", ShowUnits(units)}, {"text", Hex(text)});
    if (platform::AnsiCodePage() == 1252)
        FUZZ_CHECK(text.size() == units.size(), "1252: one byte per UTF-16 unit", {"units", ShowUnits(units)},
                   {"text", Hex(text)});
    else
        FUZZ_CHECK(text.size() >= units.size() && text.size() <= 2 * units.size(),
                   "936: one or two bytes per unit", {"units", ShowUnits(units)}, {"text", Hex(text)});
    CheckWellFormedInPage(text, "a UTF-16 result is whole characters of the page");
    const std::u16string back = platform::AnsiToWide(text);
    FUZZ_CHECK(back.find(u'\uFFFD') == std::u16string::npos, "a UTF-16 result converts back without U+FFFD",
               {"units", ShowUnits(units)}, {"text", Hex(text)}, {"back", ShowUnits(back)});
    if (units.size() <= 512) {
        const std::string parts = ConvertEachCharacter(units);
        FUZZ_CHECK(text == parts, "a UTF-16 result equals its characters converted one by one",
                   {"units", ShowUnits(units)}, {"text", Hex(text)}, {"parts", Hex(parts)});
    }
}

void CheckUtf8OrBytes(std::string_view bytes, const textio::Text& text)
{
    std::u16string units;
    const bool wellFormed = DecodeUtf8(bytes, units);
    std::string converted;
    const bool platformSaysWellFormed = platform::Utf8ToAnsi(bytes, converted);
    FUZZ_CHECK(wellFormed == platformSaysWellFormed, "Utf8ToAnsi accepts exactly the well-formed UTF-8",
               {"bytes", Hex(bytes)}, {"RFC 3629", wellFormed ? "well-formed" : "not well-formed"});
    if (!wellFormed || bytes.empty()) {
        FUZZ_CHECK(text == bytes, "bytes that are not UTF-8 come back unchanged", {"bytes", Hex(bytes)},
                   {"text", Hex(text)});
        return;
    }
    FUZZ_CHECK(text == converted, "well-formed UTF-8 equals Utf8ToAnsi's conversion", {"bytes", Hex(bytes)},
               {"text", Hex(text)}, {"Utf8ToAnsi", Hex(converted)});
    const std::string viaUnits = platform::WideToAnsi(units);
    FUZZ_CHECK(text == viaUnits, "UTF-8 converted directly equals its UTF-16 units converted",
               {"bytes", Hex(bytes)}, {"text", Hex(text)}, {"units", ShowUnits(units)},
               {"WideToAnsi", Hex(viaUnits)});
    const auto nuls = [](std::string_view s) { return std::count(s.begin(), s.end(), '\0'); };
    FUZZ_CHECK(nuls(text) == nuls(bytes), "UTF-8 keeps its NUL bytes and makes no others",
               {"bytes", Hex(bytes)}, {"text", Hex(text)});
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        FUZZ_CHECK(text == bytes, "ASCII comes back unchanged", {"bytes", Hex(bytes)}, {"text", Hex(text)});
    CheckWellFormedInPage(text, "a UTF-8 result is whole characters of the page");
}

void CheckDecoded(TextEncoding encoding, std::string_view bytes, const textio::Text& text)
{
    if (encoding == textio::teUtf16)
        CheckUtf16(bytes, text);
    else
        CheckUtf8OrBytes(bytes, text);
}

struct RawText {
    TextEncoding encoding;
    std::string bytes;
};

// The mark as textfile.h defines it, and the bytes after it.
RawText ExpectedRaw(std::string_view file)
{
    if (file.substr(0, 2) == "\xFF\xFE")
        return {textio::teUtf16, std::string(file.substr(2))};
    if (file.substr(0, 3) == "\xEF\xBB\xBF")
        return {textio::teUtf8, std::string(file.substr(3))};
    return {textio::teNone, std::string(file)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::Folder folder;
    fuzz::Input input(data, size);
    const unsigned choice = input.Byte();
    fuzz::SelectCodePage(choice);
    const auto markIndex = ((choice >> 1) & 3) % 3;
    std::string body(input.Rest());
    if ((choice & 0xF0) == 0xF0 && !body.empty()) {
        const std::string once = body;
        while (body.size() <= std::size_t{64} << 10)
            body += once;
    }
    const std::string content = kMarks[markIndex] + body;
    const RawText expected = ExpectedRaw(content);

    // The whole file decoded in memory.
    const textio::Text decoded = reference::DecodeFileBytes(content);
    CheckDecoded(expected.encoding, expected.bytes, decoded);

    // The file read in blocks.
    const std::filesystem::path file = folder.Write("in.txt", content);
    const TextEncoding found = textio::TextSource(file).Encoding();
    FUZZ_CHECK(found == expected.encoding, "the mark is found as textfile.h says", {"file", Hex(content)},
               {"encoding", std::to_string(found)}, {"expected", std::to_string(expected.encoding)});
    const std::size_t block = (choice & 8) ? 1 + body.size() % 13 : 0;
    textio::SetTextBlockSize(block);
    const textio::Text loaded = textio::LoadText(file);
    FUZZ_CHECK(loaded == decoded, "LoadText, reading in blocks, equals the file decoded in memory",
               {"file", Hex(content)}, {"block", std::to_string(block)}, {"loaded", Hex(loaded)},
               {"decoded", Hex(decoded)});
    return 0;
}
