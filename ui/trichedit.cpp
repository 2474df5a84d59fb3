#include "ui/trichedit.h"

#include "platform/codepage.h"

#include <QPlainTextDocumentLayout>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace
{

// How much of a long text goes into the box between two looks at the window's events.
constexpr std::size_t kSlice = std::size_t{1} << 20;

// A box cannot show a NUL: it shows this sign instead, and reads it back as a NUL. Only where the code page
// has no such character of its own (936 and 1252 have none), else the sign would be two characters at once.
constexpr char16_t kNulSign = u'\u2400';

bool ShowsNulAsSign()
{
    const std::u16string sign(1, kNulSign);
    return brasvel::platform::AnsiToWide(brasvel::platform::WideToAnsi(sign)) != sign;
}

// One pass each way: QString::replace of strings of different lengths grows worse than linear on big texts.
// A CR LF or a lone CR is one LF, as the box would make of it, so that what is set compares with Shown().
QString ToShown(const QString& text, bool nulSign)
{
    QString out;
    out.reserve(text.size());
    const QChar* const end = text.constData() + text.size();
    for (const QChar* c = text.constData(); c != end; ++c) {
        if (c->unicode() == 0 && nulSign)
            out.append(QChar(kNulSign));
        else if (*c != QLatin1Char('\r'))
            out.append(*c);
        else if (c + 1 == end || c[1] != QLatin1Char('\n'))
            out.append(QLatin1Char('\n'));
    }
    return out;
}

QString FromShown(const QString& shown, bool crlf, bool nulSign)
{
    QString out;
    out.reserve(shown.size() + (crlf ? shown.size() / 16 : 0));
    for (const QChar c : shown) {
        if (c == QLatin1Char('\n') && crlf)
            out.append(QLatin1Char('\r'));
        out.append(c == QChar(kNulSign) && nulSign ? QChar(0) : c);
    }
    return out;
}

} // namespace

TRichEdit::TRichEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    // The signal follows the box to every document it is given.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_setting)
            m_setBytes.reset();
    });
}

QString TRichEdit::Shown() const
{
    // The raw text keeps what toPlainText() would change (no-break spaces); only block breaks are mapped.
    QString shown = document()->toRawText();
    shown.replace(QChar::ParagraphSeparator, QChar::LineFeed);
    return shown;
}

void TRichEdit::SetText(std::string_view bytes, brasvel::platform::ProgressSink* progress)
{
    const bool crlf = bytes.find("\r\n") != std::string_view::npos;
    const bool nulSign = ShowsNulAsSign();
    if (!progress || bytes.size() <= kSlice) {
        const QString shown =
            ToShown(QString::fromStdU16String(brasvel::platform::AnsiToWide(bytes)), nulSign);
        if (shown != Shown()) {
            const QScopedValueRollback setting(m_setting, true);
            setPlainText(shown);
        }
        m_crlf = crlf;
        m_setBytes.emplace(bytes);
        return;
    }
    // A new document is filled while the box goes on showing the old one.
    auto filled = std::make_unique<QTextDocument>();
    filled->setDocumentLayout(new QPlainTextDocumentLayout(filled.get()));
    filled->setDefaultFont(document()->defaultFont());
    filled->setDocumentMargin(document()->documentMargin());
    filled->setUndoRedoEnabled(false);
    QTextCursor cursor(filled.get());
    brasvel::platform::Progress told(progress, static_cast<std::int64_t>(bytes.size()));
    brasvel::textio::CharBoundaries boundaries(bytes);
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = std::min(at + kSlice, bytes.size());
        // A slice ends on a whole character, and never between the CR and the LF of a line break.
        if (end < bytes.size() && boundaries.IsTrail(end))
            ++end;
        if (end < bytes.size() && bytes[end - 1] == '\r' && bytes[end] == '\n')
            ++end;
        cursor.insertText(ToShown(
            QString::fromStdU16String(brasvel::platform::AnsiToWide(bytes.substr(at, end - at))), nulSign));
        at = end;
        told.Tell(static_cast<std::int64_t>(at));
    }
    filled->setUndoRedoEnabled(true);
    // The box's own first document goes with the swap; one filled here before is ours to delete.
    QTextDocument* const old = document();
    const bool oldIsOurs = old->parent() == this;
    filled->setParent(this);
    {
        const QScopedValueRollback setting(m_setting, true);
        setDocument(filled.release());
    }
    if (oldIsOurs)
        delete old;
    m_crlf = crlf;
    m_setBytes.emplace(bytes);
    told.Finish();
}

brasvel::textio::Text TRichEdit::Text() const
{
    if (m_setBytes)
        return *m_setBytes;
    return brasvel::platform::WideToAnsi(FromShown(Shown(), m_crlf, ShowsNulAsSign()).toStdU16String());
}
