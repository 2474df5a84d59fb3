#pragma once
// The three ways bytes form characters here, and where a text of each may be cut. The window's Text is always
// in the ANSI code page; the command line handles each file in its own encoding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brasvel::textio
{

enum class CharacterForm : std::uint8_t {
    CodePage, // the ANSI code page: a lead byte and the byte after it are one character (CharBoundaries)
    Utf8,     // a character never begins on a byte 80..BF
    Utf16, // little-endian units from the file's first byte (the mark is one): never odd, never inside a pair
};

// How a line break is written: LF, or for UTF-16 the unit 0A 00.
inline std::size_t LineBreakSize(CharacterForm form)
{
    return form == CharacterForm::Utf16 ? 2 : 1;
}

// UTF-8 and UTF-16 only, `bytes` beginning on a character (for UTF-16 at an even offset of the file):
// the start of the character that holds bytes[index], judged from `bytes` alone; `index` when one begins
// there (also at the end).
std::size_t CharacterStartAt(std::string_view bytes, std::size_t index, CharacterForm form);

// UTF-8 and UTF-16 only: the end of the character that begins at `start`, at most bytes.size(). Malformed
// bytes make characters of at most four bytes.
std::size_t CharacterEndFrom(std::string_view bytes, std::size_t start, CharacterForm form);

// UTF-8 and UTF-16 only: how much of `bytes` (beginning on a character) holds whole characters, so that a
// text read in blocks is handed on character by character; all of it when `last`.
std::size_t WholeCharacters(std::string_view bytes, CharacterForm form, bool last);

// UTF-16: the position (from 0, even) just after the last line break (0A 00 at an even position) that lies
// wholly in `bytes`, which begin at an even offset; 0 when there is none.
std::size_t EndOfLastUtf16LineBreak(std::string_view bytes);

// UTF-16: the position of the first line break (0A 00) at or after `from` on an even position, or npos.
std::size_t FindUtf16LineBreak(std::string_view bytes, std::size_t from);

// Well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF), checked block by
// block: a character cut between two blocks is judged whole.
class Utf8Check
{
public:
    // False once anything fed so far is not well-formed.
    bool Feed(std::string_view bytes);
    // Whether everything fed is well-formed UTF-8 and ends on a whole character.
    bool Finish() const { return m_good && m_need == 0; }
    // Whether a byte above 7F was fed.
    bool SawNonAscii() const { return m_nonAscii; }

private:
    bool m_good = true;
    bool m_nonAscii = false;
    int m_need = 0;             // continuation bytes still to come
    unsigned char m_low = 0x80; // the range of the next continuation byte
    unsigned char m_high = 0xBF;
};

// The UTF-16 little-endian units of well-formed UTF-8, as bytes; false when `utf8` is not well-formed.
bool Utf8ToUtf16Bytes(std::string_view utf8, std::string& out);

} // namespace brasvel::textio
