#pragma once
// The Text of a rich edit, every byte of it. The box cannot hold every byte (a NUL, a lone CR, a mix of
// line breaks, a pair the code page lacks), so the bytes set are kept and read back as they are until the
// box is changed by anything but SetText (the user typing); from then on its text is read through the ANSI
// code page, line breaks in the form the set text used (CRLF when it held CRLF, else LF). A NUL shows as
// U+2400 (␀) and reads back as a NUL, where the code page has no U+2400 of its own.

#include "platform/progress.h"
#include "textio/text.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace brasvel::win32
{

class RichBox
{
public:
    RichBox() = default;
    explicit RichBox(HWND box) : m_box(box) {}

    // Leaves the box untouched when it already shows the text. With a sink, the conversion tells it the
    // bytes done; when the sink says stop (OperationCancelled), the box and its Text stay as they were.
    void SetText(std::string_view text, platform::ProgressSink* progress = nullptr);
    textio::Text Text() const;
    // Shown text, set as it is (read-only hints).
    void SetShown(const std::wstring& shown);
    // The box told that its text changed (EN_CHANGE).
    void Changed();

    // What the box shows: each line break one CR, each NUL its sign.
    std::wstring Shown() const;

private:
    HWND m_box = nullptr;
    std::optional<textio::Text> m_setBytes;
    bool m_crlf = false;
    bool m_setting = false;
};

} // namespace brasvel::win32
