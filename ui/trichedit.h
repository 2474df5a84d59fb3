#pragma once

#include "platform/progress.h"
#include "textio/text.h"

#include <QPlainTextEdit>

#include <optional>
#include <string_view>

// A plain-text box whose text is a Text, every byte of it. The box cannot hold every byte (a lone CR, a mix
// of line breaks, a pair the code page lacks), so the bytes set are kept and read back as they are until the
// box is changed by anything but SetText (the user typing); from then on its text is read through the ANSI
// code page, line breaks in the form the set text used (CRLF when it held CRLF, else LF). A NUL shows as
// U+2400 (␀) and reads back as a NUL, where the code page has no U+2400 of its own.
class TRichEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent = nullptr);

    // Leaves the box untouched when it already shows the text. With a sink, a long text goes in slice by
    // slice, telling the sink the bytes done; when the sink says stop (OperationCancelled), the box keeps
    // what it showed before and Text() what it gave before.
    void SetText(std::string_view text, brasvel::platform::ProgressSink* progress = nullptr);
    brasvel::textio::Text Text() const;

private:
    // The box's text as it holds it, each line break one LF, each NUL its sign.
    QString Shown() const;

    // The bytes last set, while the box shows them unchanged.
    std::optional<brasvel::textio::Text> m_setBytes;
    bool m_crlf = false;
    bool m_setting = false;
};
