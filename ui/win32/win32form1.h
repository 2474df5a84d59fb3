#pragma once
// The Win32 window: builds its controls from the layout (resources/Unit1.ui, as the table layout.h holds
// it), gives TForm1 what a window offers and forwards the controls' events to TForm1's handlers by the
// names the layout binds. It decides nothing itself; the Qt window (ui/qtform1.h) is its sibling.

#include "app/Unit1.h"
#include "app/formwindow.h"
#include "ui/win32/dialogs.h"
#include "ui/win32/richbox.h"

#include <windows.h>

#include <shellapi.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace brasvel::win32
{

// Loads the common controls and the rich edit and registers the window's classes; once per process.
void InitControls();

class Win32Form1 final : private app::FormWindow
{
public:
    Win32Form1();
    ~Win32Form1() override;
    Win32Form1(const Win32Form1&) = delete;
    Win32Form1& operator=(const Win32Form1&) = delete;

    // The window, and its controls and pages by their layout names (nullptr for none).
    HWND Handle() const { return m_window; }
    HWND Find(std::string_view name) const;
    // The spin edit's up-down control.
    HWND UpDownOf(std::string_view spinEdit) const;
    // The page on show: 0 split, 1 merge, 2 replace.
    int CurrentPage() const;

    // Ends the message loop when the window goes (the program's one window).
    void SetQuitOnDestroy(bool quit) { m_quitOnDestroy = quit; }

    // The keyboard of Windows' dialogs: Tab, arrows in a radio group, Enter on a button, Ctrl+Tab and
    // Ctrl+PageDown/PageUp between pages. True when the message was taken; call from the message loop.
    bool PreTranslate(MSG& message);

private:
    static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void CreateControls();
    void ApplyLayout(bool sizeWindow);
    HFONT FontFor(int row);
    void Fire(int row, std::string_view event);
    void Command(HWND control, int code);
    LRESULT Notify(NMHDR& header);
    void Drop(HDROP drop, app::Page page);
    void ShowPage(int index);
    int RowOf(HWND control) const;
    HWND Window(app::Control control) const;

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

    TForm1 m_form;
    HWND m_window = nullptr;
    DWORD m_thread = 0;
    UINT m_dpi = 96;
    std::vector<HWND> m_controls;   // by layout row
    std::map<int, HWND> m_upDowns;  // by the spin edit's row
    std::vector<bool> m_wasChecked; // radio buttons, by row
    mutable std::map<HWND, RichBox> m_boxes;
    // A path set into an edit: what it shows, and the path text it stands for.
    std::map<HWND, std::pair<std::wstring, std::string>> m_paths;
    std::vector<std::wstring> m_listPaths;
    std::map<const app::FileDialogSettings*, std::unique_ptr<FileDialog>> m_dialogs;
    std::map<std::tuple<bool, int, int>, HFONT> m_fonts; // bold, points, character set
    std::wstring m_face;
    HBITMAP m_banner = nullptr;
    HWND m_savedFocus = nullptr;
    bool m_hand = false;
    bool m_quitOnDestroy = false;
};

} // namespace brasvel::win32
