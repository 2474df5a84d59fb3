/*
 * Builds and asks the question before characters are lost in a conversion to the ANSI code page.
 * LossQuestionText words the counts, the code page and, for each kind of loss, the first character
 * with its line and column. CharactersLost asks once per file for each LossQuestion, finding
 * positions only for kinds that occurred, and turns any answer but Yes into OperationCancelled,
 * which stops the long work.
 */
#include "app/lossquestion.h"

#include "platform/pathtext.h"

#include <cstdio>

namespace brasvel::app
{
namespace
{

// "（第一个是 U+D55C，在第 1 行第 1 列）"
std::string First(char32_t character, const textio::TextPosition& at)
{
    char codePoint[16];
    // %04X pads to at least four hex digits: 0x41 gives "U+0041", 0x1F600 gives "U+1F600"; sixteen
    // bytes hold any 32-bit value.
    std::snprintf(codePoint, sizeof codePoint, "U+%04X", static_cast<unsigned>(character));
    return "（第一个是 " + std::string(codePoint) + "，在第 " + std::to_string(at.line) + " 行第 " +
           std::to_string(at.column) + " 列）";
}

constexpr std::string_view kAsQuestionMark = "将写成“?”";
constexpr std::string_view kAsBestFit = "将写成外形相近的字符";

} // namespace

std::string LossQuestionText(std::string_view fileName, unsigned codePage,
                             const platform::ConversionLosses& losses, const LossPositions& at)
{
    const auto& marks = losses.questionMarks;
    const auto& fits = losses.bestFit;
    // The count shown first is both kinds together.
    std::string text = "文件“" + std::string(fileName) + "”中有 " +
                       std::to_string(marks.characters + fits.characters) + " 个字符在代码页 " +
                       std::to_string(codePage) + " 中没有对应字符";
    // With only question marks or only look-alikes one clause follows; with both, each kind gets
    // its own line with its count and first character.
    if (fits.characters == 0)
        text += "，" + std::string(kAsQuestionMark) + First(marks.first, at.firstQuestionMark);
    else if (marks.characters == 0)
        text += "，" + std::string(kAsBestFit) + First(fits.first, at.firstBestFit);
    else
        text += "：\n" + std::to_string(marks.characters) + " 个" + std::string(kAsQuestionMark) +
                First(marks.first, at.firstQuestionMark) + "；\n" + std::to_string(fits.characters) + " 个" +
                std::string(kAsBestFit) + First(fits.first, at.firstBestFit);
    return text + "。\n是否继续？";
}

void LossQuestion::CharactersLost(const std::filesystem::path& file, const platform::ConversionLosses& losses)
{
    // insert reports false for a file already asked about, so a second read in the same run goes
    // on without asking.
    if (!m_filesAsked.insert(file).second)
        return;
    LossPositions at;
    // A position is looked up only for a kind that occurred; the other keeps its default.
    if (losses.questionMarks.characters > 0)
        at.firstQuestionMark = textio::PositionInFile(file, losses.questionMarks.firstAt);
    if (losses.bestFit.characters > 0)
        at.firstBestFit = textio::PositionInFile(file, losses.bestFit.firstAt);
    const std::string text =
        LossQuestionText(platform::TextOfPath(file.filename()), platform::AnsiCodePage(), losses, at);
    if (m_window.ShowMessageBox(text, m_title, BoxKind::Question) != Answer::Yes)
        throw platform::OperationCancelled();
}

} // namespace brasvel::app
