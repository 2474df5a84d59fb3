#pragma once

#include "platform/progress.h"
#include "textio/text.h"

#include <QPlainTextEdit>

#include <string_view>

// A plain-text box whose text is a Text: set and read through the ANSI code page, cut at its first NUL.
// Line breaks come back in the form the set text used (CRLF when it held CRLF, else LF), so a text that is
// set and read back unchanged is the same bytes.
class TRichEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent = nullptr);

    // Leaves the box untouched when the text equals what it shows. With a sink, a long text goes in slice by
    // slice, telling the sink the bytes done; when the sink says stop (OperationCancelled), the box keeps
    // what it showed before.
    void SetText(std::string_view text, brasvel::platform::ProgressSink* progress = nullptr);
    brasvel::textio::Text Text() const;

private:
    bool m_crlf = false;
};
