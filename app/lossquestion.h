#pragma once
// The question asked before a conversion to the ANSI code page writes characters as '?' or as a look-alike.

#include "app/formwindow.h"
#include "platform/codepage.h"
#include "platform/progress.h"
#include "textio/textposition.h"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace brasvel::app
{

// Where the first character of each kind was found in the converted Text.
struct LossPositions {
    textio::TextPosition firstQuestionMark;
    textio::TextPosition firstBestFit;
};

// The question's text: the file, how many characters, the code page, what they become, the first of them
// and where it is, then whether to go on.
std::string LossQuestionText(std::string_view fileName, unsigned codePage,
                             const platform::ConversionLosses& losses, const LossPositions& at);

// Passes progress on to the window's sink and asks the window, titled `title`, before characters are
// lost; 否 stops the work with OperationCancelled. A file read twice in one run (a counting pass, then the
// cutting one) is asked about once.
class LossQuestion final : public platform::ProgressSink
{
public:
    LossQuestion(FormWindow& window, platform::ProgressSink& progress, std::string_view title)
        : m_window(window), m_progress(progress), m_title(title)
    {
    }

    void Advance(std::int64_t done, std::int64_t total) override { m_progress.Advance(done, total); }
    bool Cancelled() override { return m_progress.Cancelled(); }
    void CharactersLost(const std::filesystem::path& file, const platform::ConversionLosses& losses) override;

private:
    FormWindow& m_window;
    platform::ProgressSink& m_progress;
    std::string m_title;
    std::set<std::filesystem::path> m_filesAsked;
};

} // namespace brasvel::app
