/*
 * Builds the question text shown before a code-page conversion loses characters. The text opens
 * with the total of both kinds. It then adds a single clause when only one kind occurred, or two
 * lines, one for each kind. Each part ends with First's note naming the first such character and
 * its line and column.
 */
#include "ui/lossquestion.h"

namespace brasvel::ui
{
namespace
{

// "（第一个是 U+D55C，在第 1 行第 1 列）"
QString First(char32_t character, const textio::TextPosition& at)
{
    // The code point in hex is padded to at least four digits and upper-cased: 0xD55C gives
    // U+D55C, and 0x41 gives U+0041.
    const QString codePoint =
        QStringLiteral("U+%1").arg(static_cast<unsigned>(character), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("（第一个是 %1，在第 %2 行第 %3 列）")
        .arg(codePoint, QString::number(at.line), QString::number(at.column));
}

const QString kAsQuestionMark = QStringLiteral("将写成“?”");
const QString kAsBestFit = QStringLiteral("将写成外形相近的字符");

} // namespace

QString LossQuestionText(const QString& fileName, unsigned codePage, const platform::ConversionLosses& losses,
                         const LossPositions& at)
{
    const auto& marks = losses.questionMarks;
    const auto& fits = losses.bestFit;
    // One arg() call for all: a file name may hold "%1" itself.
    QString text =
        QStringLiteral("文件“%1”中有 %2 个字符在代码页 %3 中没有对应字符")
            .arg(fileName, QString::number(marks.characters + fits.characters), QString::number(codePage));
    // This test comes first, so zero characters of both kinds also takes this branch.
    if (fits.characters == 0)
        text += QStringLiteral("，") + kAsQuestionMark + First(marks.first, at.firstQuestionMark);
    else if (marks.characters == 0)
        text += QStringLiteral("，") + kAsBestFit + First(fits.first, at.firstBestFit);
    else
        text += QStringLiteral("：\n%1 个%2%3；\n%4 个%5%6")
                    .arg(QString::number(marks.characters), kAsQuestionMark,
                         First(marks.first, at.firstQuestionMark), QString::number(fits.characters),
                         kAsBestFit, First(fits.first, at.firstBestFit));
    return text + QStringLiteral("。\n是否继续？");
}

} // namespace brasvel::ui
