/*
 * Stands in for the form's window in handler tests. Controls never set read as empty, zero or
 * false. Questions and file dialogs pop answers from queues filled beforehand. Each request a
 * handler makes is appended to log in the order made.
 */
#include "fakeformwindow.h"

#include <gtest/gtest.h>

namespace brasvel::test
{
using app::Control;

std::string FakeFormWindow::Get(Control control) const
{
    const auto found = texts.find(control);
    return found == texts.end() ? std::string() : found->second;
}

std::int64_t FakeFormWindow::Value(Control spinEdit) const
{
    const auto found = values.find(spinEdit);
    return found == values.end() ? 0 : found->second;
}

bool FakeFormWindow::Checked(Control radioButton) const
{
    const auto found = checked.find(radioButton);
    return found != checked.end() && found->second;
}

void FakeFormWindow::Focus(Control control, bool selectAll)
{
    log.push_back(std::string(selectAll ? "select " : "focus ") + std::string(NameOf(control)));
}

void FakeFormWindow::SetBoxText(Control box, const textio::Text& text, std::string_view label)
{
    log.push_back("fill " + std::string(label));
    texts[box] = text;
}

app::Answer FakeFormWindow::ShowMessageBox(std::string_view text, std::string_view title, app::BoxKind kind)
{
    // Indexed by the box kind's value, so its order must follow BoxKind's; only a Question
    // consumes a queued answer, the others return Ok.
    const char* const kinds[] = {"notice ", "question ", "error "};
    log.push_back(kinds[static_cast<int>(kind)] + std::string(title) + ": " + std::string(text));
    if (kind != app::BoxKind::Question)
        return app::Answer::Ok;
    // An unqueued question fails the test yet still answers No, so the handler can run on.
    EXPECT_FALSE(questionAnswers.empty()) << "unexpected question " << text;
    if (questionAnswers.empty())
        return app::Answer::No;
    const app::Answer answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

std::vector<std::string> FakeFormWindow::Execute(const app::FileDialogSettings& dialog)
{
    const char* const kinds[] = {"Open", "OpenMany", "Save"};
    log.push_back("dialog " + std::string(kinds[static_cast<int>(dialog.kind)]));
    dialogs.push_back(dialog);
    // With no queued answer it fails the test and returns no paths, as a cancelled dialog does.
    EXPECT_FALSE(dialogAnswers.empty()) << "unexpected file dialog";
    if (dialogAnswers.empty())
        return {};
    auto answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    return answer;
}

namespace
{
class FakeSink : public platform::ProgressSink
{
public:
    explicit FakeSink(bool cancel) : m_cancel(cancel) {}
    void Advance(std::int64_t, std::int64_t) override {}
    bool Cancelled() override { return m_cancel; }

private:
    bool m_cancel;
};
} // namespace

void FakeFormWindow::RunLongWork(std::string_view label, const app::Work& work)
{
    log.push_back("work " + std::string(label));
    // The work runs at once on the calling thread; the sink drops progress and gives cancelWork on
    // every Cancelled call.
    FakeSink sink(cancelWork);
    work(sink);
}

void FakeFormWindow::OpenLink(std::string_view address)
{
    log.push_back("link " + std::string(address));
}

void FakeFormWindow::ShowHandCursor(Control control)
{
    log.push_back("hand " + std::string(NameOf(control)));
}

} // namespace brasvel::test
