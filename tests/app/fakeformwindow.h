#pragma once
// A window without a display for TForm1: it keeps the controls' states, answers dialogs and questions from
// queues and writes down, one line each, what the handlers asked of it.

#include "app/formwindow.h"

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace brasvel::test
{

class FakeFormWindow final : public app::FormWindow
{
public:
    // "notice <title>: <text>", "question ...", "error ...", "dialog Open|OpenMany|Save", "work <label>",
    // "fill <label>", "focus <control>", "select <control>", "link <address>", "hand <control>".
    std::vector<std::string> log;

    // Edits, paths and boxes by control; spin edits; radio buttons; enabled states.
    std::map<app::Control, std::string> texts;
    std::map<app::Control, std::int64_t> values;
    std::map<app::Control, bool> checked;
    std::map<app::Control, bool> enabled;
    std::vector<std::pair<std::string, std::string>> rows; // name, path
    std::vector<app::Page> dropPages;
    app::Size display{1024, 768};
    app::Size outer{508, 190};
    app::Point topLeft{};
    int outerWidth = 0;

    // Answers of the next dialogs (chosen paths, none for cancel) and questions.
    std::deque<std::vector<std::string>> dialogAnswers;
    std::deque<app::Answer> questionAnswers;
    // Long work is cancelled (取消) the first time it tells its progress.
    bool cancelWork = false;

    std::string Caption() const override { return "Brasvel V2.0"; }
    app::Size DisplaySize() const override { return display; }
    app::Size OuterSize() const override { return outer; }
    void MoveTo(app::Point point) override { topLeft = point; }
    void SetOuterWidth(int width) override { outerWidth = width; }
    void AcceptDrops(app::Page page) override { dropPages.push_back(page); }

    textio::Text Text(app::Control edit) const override { return Get(edit); }
    std::string PathText(app::Control edit) const override { return Get(edit); }
    void SetPathText(app::Control edit, std::string_view path) override { texts[edit] = path; }
    void SetCaption(app::Control box, std::string_view text) override { texts[box] = text; }
    std::int64_t Value(app::Control spinEdit) const override;
    bool Checked(app::Control radioButton) const override;
    void SetEnabled(app::Control control, bool on) override { enabled[control] = on; }
    void Focus(app::Control control, bool selectAll) override;
    textio::Text BoxText(app::Control box) const override { return Get(box); }
    void SetBoxText(app::Control box, const textio::Text& text, std::string_view label) override;
    void AddListRow(std::string_view name, std::string_view path) override { rows.emplace_back(name, path); }
    void ClearList() override { rows.clear(); }
    app::Answer ShowMessageBox(std::string_view text, std::string_view title, app::BoxKind kind) override;
    std::vector<std::string> Execute(const app::FileDialogSettings& dialog) override;
    void RunLongWork(std::string_view label, const app::Work& work) override;
    void OpenLink(std::string_view address) override;
    void ShowHandCursor(app::Control control) override;

    // The settings of the dialogs run, in order.
    std::vector<app::FileDialogSettings> dialogs;

private:
    std::string Get(app::Control control) const;
};

} // namespace brasvel::test
