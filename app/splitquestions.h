#pragma once
// The questions the split page asks before a split writes: a great many pieces, and pieces of an earlier
// split that the new ones would replace or leave beside them.

#include "app/formwindow.h"
#include "split/cut.h"
#include "split/earlierpieces.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brasvel::app
{

// A split into more pieces than this is asked about first.
inline constexpr std::int64_t kManyPieces = 1000;

std::string ManyPiecesQuestionText(std::string_view fileName, std::int64_t count);
// Requires earlier.replaced > 0.
std::string EarlierPiecesQuestionText(std::string_view fileName, std::int64_t count,
                                      const split::EarlierPieces& earlier);

// Asks the window, titled `title`, about one split of `inputPath`; 否 to any ends the split with nothing
// written. Lives as long as the split.
class SplitQuestions
{
public:
    SplitQuestions(FormWindow& window, std::string_view title, std::string_view inputPath,
                   std::string_view fileName);

    // With the count the split will make, where it is known before cutting: asks when it is many. False
    // for 否.
    bool BeforeCutting(std::optional<std::int64_t> count);
    // Options whose beforeCommit asks, with the count of the finished set, what was not asked yet: many
    // pieces, then earlier pieces replaced. It runs on the work's thread (or its writer's), after any
    // question about lost characters.
    split::CutOptions Options();

private:
    bool BeforeCommit(std::int64_t count);
    bool Ask(const std::string& text);

    FormWindow& m_window;
    std::string m_title;
    std::string m_inputPath;
    std::string m_fileName;
    bool m_countAsked = false;
};

} // namespace brasvel::app
