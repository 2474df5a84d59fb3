#pragma once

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

    // Leaves the box untouched when the text equals what it shows.
    void SetText(std::string_view text);
    brasvel::textio::Text Text() const;

private:
    bool m_crlf = false;
};
