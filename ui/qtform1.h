#pragma once
// The Qt window: builds its controls from the layout (resources/Unit1.ui), gives TForm1 what a window
// offers and forwards the controls' events to TForm1's handlers. It decides nothing itself.

#include "app/Unit1.h"
#include "app/formwindow.h"
#include "ui/tfiledialog.h"
#include "ui/tskindata.h"
#include "ui_Unit1.h"

#include <QWidget>

#include <map>
#include <memory>
#include <string>

class TApplicationEvents;

namespace brasvel::ui
{

class QtForm1 : public QWidget, private app::FormWindow, private Ui_TForm1
{
    Q_OBJECT
public:
    explicit QtForm1(QWidget* parent = nullptr);
    ~QtForm1() override;

    // The merge list's way in for callers outside the window.
    void AddMergeFile(const std::string& path) { m_form.AddMergeFile(path); }

public slots:
    void m_inputBroClick() { m_form.m_inputBroClick(); }
    void RadioButton1Click() { m_form.RadioButton1Click(); }
    void RadioButton2Click() { m_form.RadioButton2Click(); }
    void RadioButton3Click() { m_form.RadioButton3Click(); }
    void Button1Click() { m_form.Button1Click(); }

    void Button2Click() { m_form.Button2Click(); }
    void Button3Click() { m_form.Button3Click(); }
    void RadioButton4Click() { m_form.RadioButton4Click(); }
    void RadioButton5Click() { m_form.RadioButton5Click(); }
    void Button6Click() { m_form.Button6Click(); }

    void m_repBroClick() { m_form.m_repBroClick(); }
    void m_repButClick() { m_form.m_repButClick(); }

    void Image1Click() { m_form.Image1Click(); }
    void Image1MouseMove() { m_form.Image1MouseMove(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // What the window offers TForm1.
    std::string Caption() const override;
    app::Size DisplaySize() const override;
    app::Size OuterSize() const override;
    void MoveTo(app::Point topLeft) override;
    void SetOuterWidth(int width) override;
    void AcceptDrops(app::Page page) override;
    textio::Text Text(app::Control edit) const override;
    std::string PathText(app::Control edit) const override;
    void SetPathText(app::Control edit, std::string_view path) override;
    void SetCaption(app::Control box, std::string_view text) override;
    std::int64_t Value(app::Control spinEdit) const override;
    bool Checked(app::Control radioButton) const override;
    void SetEnabled(app::Control control, bool enabled) override;
    void Focus(app::Control control, bool selectAll) override;
    textio::Text BoxText(app::Control box) const override;
    void SetBoxText(app::Control box, const textio::Text& text, std::string_view label) override;
    void AddListRow(std::string_view name, std::string_view path) override;
    void ClearList() override;
    app::Answer ShowMessageBox(std::string_view text, std::string_view title, app::BoxKind kind) override;
    std::vector<std::string> Execute(const app::FileDialogSettings& dialog) override;
    void RunLongWork(std::string_view label, const app::Work& work) override;
    void OpenLink(std::string_view address) override;
    void ShowHandCursor(app::Control control) override;

    QWidget* Widget(app::Control control) const;
    QWidget* PageWidget(app::Page page) const;
    void ApplicationEvents1Message(QObject* receiver, QEvent* event, bool& handled);
    void ApplyLayoutFonts();

    TForm1 m_form;
    int m_outerWidth = 0;
    TSkinData SkinData1;
    // Owned here, not by Qt: it must stop routing events before the window is half destroyed.
    std::unique_ptr<TApplicationEvents> ApplicationEvents1;
    // Each of the form's dialogs, keeping its last file name and filter.
    std::map<const app::FileDialogSettings*, std::unique_ptr<TFileDialog>> m_dialogs;
};

} // namespace brasvel::ui
