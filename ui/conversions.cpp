/*
 * Converts between widget strings and the program's own byte strings: Text through the platform's
 * code-page calls, paths through QFile's file-name encoding. SetPathText stores a path's exact
 * bytes on the edit beside its shown text, and PathText uses those bytes only while the shown text
 * still matches them.
 */
#include "ui/conversions.h"

#include "platform/codepage.h"

#include <QFile>
#include <QLineEdit>

namespace
{
// Name of the dynamic property that holds a path's raw bytes on its edit.
constexpr char kNativePath[] = "brasvelNativePath";
}

namespace brasvel::ui
{

textio::Text ToText(const QString& shown)
{
    return platform::WideToAnsi(shown.toStdU16String());
}

QString FromText(std::string_view text)
{
    return QString::fromStdU16String(platform::AnsiToWide(text));
}

std::string ToNativePath(const QString& shown)
{
    return QFile::encodeName(shown).toStdString();
}

QString FromNativePath(std::string_view path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

void SetPathText(QLineEdit* edit, std::string_view path)
{
    edit->setProperty(kNativePath, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    edit->setText(FromNativePath(path));
}

std::string PathText(const QLineEdit* edit)
{
    const QByteArray kept = edit->property(kNativePath).toByteArray();
    // The kept bytes count only while the edit still shows them.
    if (!kept.isEmpty() && FromNativePath(kept.toStdString()) == edit->text())
        return kept.toStdString();
    return ToNativePath(edit->text());
}

} // namespace brasvel::ui
