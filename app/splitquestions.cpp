/*
 * Asks the two questions a split may need before it writes: too many pieces, and pieces of an
 * earlier split that would be replaced. BeforeCutting asks about the count when it is known in
 * advance; Options hands the cut a callback to BeforeCommit, which asks about the count if that
 * was not done yet and then looks for earlier pieces. m_countAsked links the two, so the count
 * question is asked at most once per SplitQuestions.
 */
#include "app/splitquestions.h"

namespace brasvel::app
{

std::string ManyPiecesQuestionText(std::string_view fileName, std::int64_t count)
{
    return "切割“" + std::string(fileName) + "”将生成 " + std::to_string(count) + " 个文件。\n是否继续？";
}

std::string EarlierPiecesQuestionText(std::string_view fileName, std::int64_t count,
                                      const split::EarlierPieces& earlier)
{
    std::string text = "“" + std::string(fileName) + "”之前切出的文件中有 " + std::to_string(earlier.replaced) +
                       " 个将被替换";
    // Earlier pieces past the new count stay: with a count of 3 and beyond 2 the text names pieces
    // 4 to 5, two of them.
    if (earlier.beyond == 1)
        text += "；另有之前的第 " + std::to_string(count + 1) + " 个会留下";
    else if (earlier.beyond > 1)
        text += "；另有之前的第 " + std::to_string(count + 1) + " 至 " + std::to_string(count + earlier.beyond) +
                " 个（共 " + std::to_string(earlier.beyond) + " 个）会留下";
    return text + "。\n是否继续？";
}

SplitQuestions::SplitQuestions(FormWindow& window, std::string_view title, std::string_view inputPath,
                               std::string_view fileName)
    : m_window(window), m_title(title), m_inputPath(inputPath), m_fileName(fileName)
{
}

bool SplitQuestions::Ask(const std::string& text)
{
    return m_window.ShowMessageBox(text, m_title, BoxKind::Question) == Answer::Yes;
}

bool SplitQuestions::BeforeCutting(std::optional<std::int64_t> count)
{
    // An unknown count, or one of at most kManyPieces, needs no question here.
    if (!count || *count <= kManyPieces)
        return true;
    m_countAsked = true;
    return Ask(ManyPiecesQuestionText(m_fileName, *count));
}

split::CutOptions SplitQuestions::Options()
{
    split::CutOptions options;
    options.beforeCommit = [this](std::int64_t count) { return BeforeCommit(count); };
    return options;
}

bool SplitQuestions::BeforeCommit(std::int64_t count)
{
    // A count first known at commit, as in the by-string cut, is asked about here unless
    // BeforeCutting already asked.
    if (count > kManyPieces && !m_countAsked) {
        m_countAsked = true;
        if (!Ask(ManyPiecesQuestionText(m_fileName, count)))
            return false;
    }
    const split::EarlierPieces earlier = split::FindEarlierPieces(m_inputPath, count);
    // Only replaced pieces trigger the question; pieces that would merely stay leave nothing to
    // ask.
    return earlier.replaced == 0 || Ask(EarlierPiecesQuestionText(m_fileName, count, earlier));
}

} // namespace brasvel::app
