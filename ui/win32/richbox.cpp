/*
 * Keeps a rich edit's text byte for byte. SetText converts the bytes slice by slice through the
 * ANSI code page into what the box can show: one CR per break, and each NUL as a sign where U+2400
 * does not round-trip. It streams that text in through SetShown and keeps the bytes. Text hands
 * those kept bytes back until Changed drops them; from then on it rebuilds bytes from Shown.
 * m_setting marks the change notices the box sends during its own stream-in, so they don't drop
 * the kept bytes.
 */
#include "ui/win32/richbox.h"

#include "platform/codepage.h"
#include "textio/text.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>

namespace brasvel::win32
{
namespace
{

constexpr wchar_t kNulSign = L'\u2400';
// How much text is converted between two looks at the sink.
constexpr std::size_t kSlice = std::size_t{1} << 20;

// True when U+2400 does not survive a trip to the ANSI code page and back, so the sign cannot
// stand for itself in the bytes and may stand for a NUL; where it round-trips, a NUL is passed to
// the box as it is.
bool ShowsNulAsSign()
{
    const std::u16string sign(1, u'\u2400');
    return platform::AnsiToWide(platform::WideToAnsi(sign)) != sign;
}

// A CR LF, a lone CR and a lone LF are each one break, which the box holds as CR.
void AppendShown(std::wstring& out, std::u16string_view units, bool nulSign, bool& afterCr)
{
    // afterCr carries across calls, so a CR ending one slice and an LF starting the next still
    // make one break. E.g. units "a\r\nb\rc\n" give "a\rb\rc\r".
    for (const char16_t unit : units) {
        if (unit == u'\n' && afterCr) {
            afterCr = false;
            continue;
        }
        afterCr = unit == u'\r';
        if (unit == u'\r' || unit == u'\n')
            out.push_back(L'\r');
        else if (unit == 0 && nulSign)
            out.push_back(kNulSign);
        else
            out.push_back(static_cast<wchar_t>(unit));
    }
}

struct StreamSource {
    const std::wstring* text;
    std::size_t at;
};

// EM_STREAMIN callback: copies the next bytes from source->at, at most room rounded down to even
// so a UTF-16 unit is never split; handing back 0 bytes ends the stream. E.g. 5 units left and
// room 7 copy 6 bytes, 3 units.
DWORD CALLBACK ReadStream(DWORD_PTR cookie, LPBYTE buffer, LONG room, LONG* given)
{
    auto* source = reinterpret_cast<StreamSource*>(cookie);
    const std::size_t bytesLeft = (source->text->size() - source->at) * sizeof(wchar_t);
    const std::size_t count =
        std::min<std::size_t>(bytesLeft, static_cast<std::size_t>(room) & ~std::size_t{1});
    std::memcpy(buffer, reinterpret_cast<const char*>(source->text->data()) + source->at * sizeof(wchar_t),
                count);
    source->at += count / sizeof(wchar_t);
    *given = static_cast<LONG>(count);
    return 0;
}

} // namespace

// Asks the box its length in units, reads that many plus one for the terminator, then trims to the
// count EM_GETTEXTEX reports; a negative answer counts as 0.
std::wstring RichBox::Shown() const
{
    GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
    const auto units = SendMessageW(m_box, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
    std::wstring shown(static_cast<std::size_t>(std::max<LRESULT>(units, 0)) + 1, L'\0');
    GETTEXTEX get{static_cast<DWORD>(shown.size() * sizeof(wchar_t)), GT_DEFAULT, 1200, nullptr, nullptr};
    const auto got = SendMessageW(m_box, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                  reinterpret_cast<LPARAM>(shown.data()));
    shown.resize(static_cast<std::size_t>(std::max<LRESULT>(got, 0)));
    // Some boxes hand a paragraph's end back as CR LF: one break, as it was given.
    std::wstring breaks;
    breaks.reserve(shown.size());
    bool afterCr = false;
    AppendShown(breaks, std::u16string_view(reinterpret_cast<const char16_t*>(shown.data()), shown.size()),
                false, afterCr);
    return breaks;
}

// Skips the stream-in, and the change notices it brings, when the box already shows exactly this
// text.
void RichBox::SetShown(const std::wstring& shown)
{
    if (shown == Shown())
        return;
    // Changed ignores EN_CHANGE while this is set, so the box's own stream-in keeps the bytes
    // SetText is about to store.
    m_setting = true;
    StreamSource source{&shown, 0};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, ReadStream};
    SendMessageW(m_box, EM_STREAMIN, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&stream));
    m_setting = false;
}

// A cancel thrown by Tell leaves before SetShown, so the box, m_setBytes and m_crlf keep their old
// state. m_crlf records whether any CRLF was set, so text edited later reads back with CRLF
// breaks.
void RichBox::SetText(std::string_view bytes, platform::ProgressSink* progress)
{
    const bool nulSign = ShowsNulAsSign();
    std::wstring shown;
    shown.reserve(bytes.size());
    platform::Progress told(progress, static_cast<std::int64_t>(bytes.size()));
    textio::CharBoundaries boundaries(bytes);
    bool afterCr = false;
    for (std::size_t at = 0; at < bytes.size();) {
        // E.g. 3 MiB of bytes make three slices; if the byte at 1 MiB is a trail byte, the first
        // slice takes it too and the next starts one byte later.
        std::size_t end = std::min(at + kSlice, bytes.size());
        // A slice ends on a whole character.
        if (end < bytes.size() && boundaries.IsTrail(end))
            ++end;
        AppendShown(shown, platform::AnsiToWide(bytes.substr(at, end - at)), nulSign, afterCr);
        at = end;
        told.Tell(static_cast<std::int64_t>(at));
    }
    SetShown(shown);
    m_crlf = bytes.find("\r\n") != std::string_view::npos;
    m_setBytes.emplace(bytes);
    told.Finish();
}

// Kept bytes win; otherwise each CR of Shown becomes LF, or CR LF when the set text held CRLF, and
// each NUL sign a NUL where ShowsNulAsSign holds, before conversion to the ANSI code page.
textio::Text RichBox::Text() const
{
    if (m_setBytes)
        return *m_setBytes;
    const bool nulSign = ShowsNulAsSign();
    std::u16string units;
    for (const wchar_t c : Shown()) {
        if (c == L'\r') {
            if (m_crlf)
                units.push_back(u'\r');
            units.push_back(u'\n');
        } else {
            units.push_back(c == kNulSign && nulSign ? u'\0' : static_cast<char16_t>(c));
        }
    }
    return platform::WideToAnsi(units);
}

void RichBox::Changed()
{
    if (!m_setting)
        m_setBytes.reset();
}

} // namespace brasvel::win32
