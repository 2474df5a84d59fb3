#include "platform/ui/trichedit.h"

#include "platform/codepage.h"

#include <QTextDocument>

namespace {

const QString kCrlf = QStringLiteral("\r\n");
const QString kLf = QStringLiteral("\n");

} // namespace

TRichEdit::TRichEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void TRichEdit::SetText(std::string_view text)
{
    const std::string_view bytes = brasvel::textio::UpToFirstNul(text);
    m_crlf = bytes.find("\r\n") != std::string_view::npos;
    QString shown = QString::fromStdU16String(brasvel::platform::AnsiToWide(bytes));
    if (m_crlf)
        shown.replace(kCrlf, kLf);
    if (shown != toPlainText())
        setPlainText(shown);
}

brasvel::textio::Text TRichEdit::Text() const
{
    // The raw text keeps what toPlainText() would change (no-break spaces); only block breaks are mapped.
    QString shown = document()->toRawText();
    shown.replace(QChar::ParagraphSeparator, QChar::LineFeed);
    if (m_crlf)
        shown.replace(kLf, kCrlf);
    return brasvel::platform::WideToAnsi(shown.toStdU16String());
}
