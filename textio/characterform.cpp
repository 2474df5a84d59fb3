/*
 * Finds character boundaries in UTF-8 and little-endian UTF-16 bytes, so that text read or
 * searched in blocks is cut only between characters, and checks and converts UTF-8. Small helpers
 * classify bytes and read units. CharacterStartAt steps back to a character's start,
 * CharacterEndFrom steps forward to its end, and WholeCharacters holds back a block's tail that
 * the next block may complete. The two UTF-16 line-break finders accept 0A only at an even
 * position with 00 after it, so a 0A inside another unit is passed over. Utf8Check keeps its
 * pending state across Feed calls, and Utf8ToUtf16Bytes decodes only after that check passes.
 */
#include "textio/characterform.h"

#include <cstring>

namespace brasvel::textio
{

namespace
{

bool IsContinuation(char byte)
{
    // Continuation bytes are 80..BF, the only bytes whose top two bits are 10.
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The UTF-16 unit at `at`; at + 1 must lie in `bytes`.
char16_t UnitAt(std::string_view bytes, std::size_t at)
{
    // Little-endian, low byte first: the bytes 3D D8 give the unit 0xD83D.
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

bool IsHigh(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLow(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The bytes a UTF-8 sequence takes, from its first byte; 1 for a byte that begins none.
std::size_t Utf8SequenceLength(char first)
{
    // Continuation bytes 80..BF and the bytes F8..FF fall through to 1, so a malformed byte stands
    // alone.
    const auto byte = static_cast<unsigned char>(first);
    if (byte >= 0xC0 && byte <= 0xDF)
        return 2;
    if (byte >= 0xE0 && byte <= 0xEF)
        return 3;
    if (byte >= 0xF0 && byte <= 0xF7)
        return 4;
    return 1;
}

} // namespace

std::size_t CharacterStartAt(std::string_view bytes, std::size_t index, CharacterForm form)
{
    if (index >= bytes.size())
        return index;
    if (form == CharacterForm::Utf16) {
        // The index is rounded down to an even offset; a low surrogate preceded by a high one
        // belongs to the pair. Example: high unit at 2..3 and low unit at 4..5, index 5 gives 4
        // and then 2.
        std::size_t start = index & ~std::size_t{1};
        if (start >= 2 && start + 1 < bytes.size() && IsLow(UnitAt(bytes, start)) &&
            IsHigh(UnitAt(bytes, start - 2)))
            start -= 2;
        return start;
    }
    std::size_t start = index;
    // Steps back over at most three continuation bytes, since a UTF-8 character is at most four
    // bytes long.
    while (start > 0 && index - start < 3 && IsContinuation(bytes[start]))
        --start;
    // No first byte within reach: malformed bytes, each a character of its own.
    return IsContinuation(bytes[start]) ? index : start;
}

std::size_t CharacterEndFrom(std::string_view bytes, std::size_t start, CharacterForm form)
{
    if (start >= bytes.size())
        return bytes.size();
    if (form == CharacterForm::Utf16) {
        std::size_t end = start + 2;
        // A pair takes four bytes only when both halves lie wholly in `bytes`; otherwise the unit
        // stands alone.
        if (end + 1 < bytes.size() && IsHigh(UnitAt(bytes, start)) && IsLow(UnitAt(bytes, end)))
            end += 2;
        // An odd trailing byte makes the end clamp to the text's size.
        return end < bytes.size() ? end : bytes.size();
    }
    std::size_t end = start + 1;
    // At most three continuation bytes follow the first, so a long malformed run is cut into
    // characters of four bytes.
    while (end < bytes.size() && end - start < 4 && IsContinuation(bytes[end]))
        ++end;
    return end;
}

std::size_t WholeCharacters(std::string_view bytes, CharacterForm form, bool last)
{
    const std::size_t size = bytes.size();
    if (last || size == 0)
        return size;
    if (form == CharacterForm::Utf16) {
        // An odd trailing byte is held back for the next block.
        std::size_t whole = size & ~std::size_t{1};
        // A high surrogate at the end may have its low one in the next block.
        if (whole >= 2 && IsHigh(UnitAt(bytes, whole - 2)))
            whole -= 2;
        return whole;
    }
    // Looks back through up to four bytes for the last byte that begins a sequence, and cuts
    // before it when its sequence needs more bytes than remain. Example: size 5 ending in E4 B8:
    // the E4 at 3 needs three bytes, 3 + 3 > 5, so 3 is returned.
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const std::size_t at = size - back;
        if (!IsContinuation(bytes[at]))
            return at + Utf8SequenceLength(bytes[at]) > size ? at : size;
    }
    return size;
}

std::size_t EndOfLastUtf16LineBreak(std::string_view bytes)
{
    for (std::size_t end = bytes.size(); end > 1;) {
        // Searching from end - 2 keeps the 00 at at + 1 inside `bytes`. Example: size 6 searches
        // from 4.
        const std::size_t at = bytes.rfind('\n', end - 2);
        if (at == std::string_view::npos)
            return 0;
        if (at % 2 == 0 && bytes[at + 1] == '\0')
            return at + 2;
        // The next search starts at at - 1, before this 0A, which was odd or lacked its 00.
        end = at + 1;
    }
    return 0;
}

std::size_t FindUtf16LineBreak(std::string_view bytes, std::size_t from)
{
    while (from < bytes.size()) {
        // memchr finds any 0A byte; hits at odd positions or without a following 00 are skipped
        // one byte on.
        const void* hit = std::memchr(bytes.data() + from, '\n', bytes.size() - from);
        if (!hit)
            break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data());
        if (at % 2 == 0 && at + 1 < bytes.size() && bytes[at + 1] == '\0')
            return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

bool Utf8Check::Feed(std::string_view bytes)
{
    const auto* byte = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = byte + bytes.size();
    while (m_good && byte < end) {
        if (m_need == 0) {
            // Runs of ASCII, eight bytes at a time.
            for (std::uint64_t word; end - byte >= 8; byte += 8) {
                std::memcpy(&word, byte, 8);
                if (word & 0x8080808080808080u)
                    break;
            }
            while (byte < end && *byte < 0x80)
                ++byte;
            if (byte == end)
                break;
            const unsigned char first = *byte++;
            m_nonAscii = true;
            // Each new sequence first allows 80..BF for its next byte; the branches below narrow
            // it for E0, ED, F0 and F4.
            m_low = 0x80;
            m_high = 0xBF;
            // C0 and C1 could only begin overlong forms, and 80..BF or F5..FF cannot begin a
            // sequence, so all of these fail.
            if (first >= 0xC2 && first <= 0xDF) {
                m_need = 1;
            } else if (first >= 0xE0 && first <= 0xEF) {
                m_need = 2;
                if (first == 0xE0)
                    m_low = 0xA0; // no overlong forms
                if (first == 0xED)
                    m_high = 0x9F; // no surrogates
            } else if (first >= 0xF0 && first <= 0xF4) {
                m_need = 3;
                if (first == 0xF0)
                    m_low = 0x90;
                if (first == 0xF4)
                    m_high = 0x8F; // nothing above U+10FFFF
            } else {
                m_good = false;
            }
            // m_need stays set when the block ends, so a character cut between two Feed calls is
            // judged when the next block arrives.
            continue;
        }
        const unsigned char next = *byte++;
        if (next < m_low || next > m_high) {
            m_good = false;
            break;
        }
        // Only the first continuation byte has a narrowed range; the rest take 80..BF.
        m_low = 0x80;
        m_high = 0xBF;
        --m_need;
    }
    return m_good;
}

bool Utf8ToUtf16Bytes(std::string_view utf8, std::string& out)
{
    Utf8Check check;
    // Finish also rejects input that ends partway through a character.
    if (!check.Feed(utf8) || !check.Finish())
        return false;
    out.clear();
    const auto put = [&out](char32_t unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = Utf8SequenceLength(utf8[i]);
        char32_t c = static_cast<unsigned char>(utf8[i]);
        // Keeps the first byte's value bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
        if (length > 1)
            c &= 0x7F >> length;
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if (c < 0x10000) {
            put(c);
        } else {
            // Example: U+1F600 less 0x10000 is 0xF600, giving 0xD800 + 0x3D = 0xD83D and then
            // 0xDC00 + 0x200 = 0xDE00.
            c -= 0x10000;
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        }
    }
    return true;
}

} // namespace brasvel::textio
