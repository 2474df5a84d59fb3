#include "platform/ui/trichedit.h"

#include "platform/codepage.h"

#include <QTextDocument>

namespace
{

// One pass each way: QString::replace of strings of different lengths grows worse than linear on big texts.
QString CrlfToLf(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const QChar* const end = text.constData() + text.size();
    for (const QChar* c = text.constData(); c != end; ++c) {
        if (!(*c == QLatin1Char('\r') && c + 1 != end && c[1] == QLatin1Char('\n')))
            out.append(*c);
    }
    return out;
}

QString LfToCrlf(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            out.append(QLatin1Char('\r'));
        out.append(c);
    }
    return out;
}

} // namespace

TRichEdit::TRichEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void TRichEdit::SetText(std::string_view text)
{
    const std::string_view bytes = brasvel::textio::UpToFirstNul(text);
    m_crlf = bytes.find("\r\n") != std::string_view::npos;
    QString shown = QString::fromStdU16String(brasvel::platform::AnsiToWide(bytes));
    if (m_crlf)
        shown = CrlfToLf(shown);
    if (shown != toPlainText())
        setPlainText(shown);
}

brasvel::textio::Text TRichEdit::Text() const
{
    // The raw text keeps what toPlainText() would change (no-break spaces); only block breaks are mapped.
    QString shown = document()->toRawText();
    shown.replace(QChar::ParagraphSeparator, QChar::LineFeed);
    if (m_crlf)
        shown = LfToCrlf(shown);
    return brasvel::platform::WideToAnsi(shown.toStdU16String());
}
