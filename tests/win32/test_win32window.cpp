// The Win32 window in this process, driven by window messages as a person's clicks, keys and drops reach it:
// its controls come from the layout, its events reach TForm1, and its boxes, dialogs, drops and long work
// behave as the Qt window's do.
#include "platform/codepage.h"
#include "platform/pathtext.h"
#include "support/testsupport.h"
#include "ui/win32/dialogs.h"
#include "ui/win32/longwork.h"
#include "ui/win32/win32form1.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <richedit.h>
#include <shlobj.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>

using namespace brasvel;
using namespace brasvel::win32;
using test::PieceContents;
using test::ReadFile;
using test::WriteFile;

namespace
{

// A message box as the responder saw it: its texts turned into UTF-8, its style flags, and the
// thread that asked, so a test can check that a box raised from work was shown on the window's
// thread.
struct Box {
    HWND owner;
    std::string text;
    std::string title;
    UINT flags;
    DWORD thread;
};

// One run of the file dialog as recorded from OPENFILENAMEW, including whether it was a save
// dialog.
struct DialogRun {
    std::wstring filter;
    std::wstring title;
    std::wstring defaultExt;
    std::wstring offered; // the file name offered
    DWORD filterIndex;
    DWORD flags;
    bool save;
};

std::wstring TextOf(HWND window)
{
    // The length does not count the terminating NUL, so one more character is allocated; the
    // string is then cut to the count GetWindowTextW reports as copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    // A class name longer than 63 characters comes back cut.
    GetClassNameW(window, name, 64);
    return name;
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// What the system hands a window when files are dropped on it.
HDROP MakeDrop(const std::vector<std::filesystem::path>& files)
{
    // The names follow the DROPFILES header, each ended by a NUL, with one more NUL closing the
    // list; pFiles gives the offset of that list and fWide marks the names as UTF-16.
    std::wstring names;
    for (const auto& file : files)
        names += file.wstring() + L'\0';
    names += L'\0';
    const SIZE_T size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    // GHND gives zeroed movable memory, so any header field not set here reads as zero.
    const HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
                names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// Descriptions and patterns as lpstrFilter holds them, each ended by a NUL, a NUL at the end.
std::wstring Filter(std::initializer_list<const wchar_t*> parts)
{
    std::wstring filter;
    for (const wchar_t* part : parts)
        filter += std::wstring(part) + L'\0';
    return filter + L'\0';
}

class Win32Window : public testing::Test
{
protected:
    void SetUp() override
    {
        // Every test runs under code page 936 with "zh", which the expected texts assume.
        platform::SetAnsiCodePage(936, "zh");
        SetMessageBoxResponder(
            [this](HWND owner, const std::wstring& text, const std::wstring& title, UINT flags) {
                m_boxes.push_back({owner, Utf8(text), Utf8(title), flags, GetCurrentThreadId()});
                if (m_answers.empty())
                    return (flags & 0x0F) == MB_YESNO ? IDNO : IDOK;
                const int answer = m_answers.front();
                m_answers.pop_front();
                return answer;
            });
        // Dialogs are recorded and answered from m_chosen; an empty queue answers as a cancel by
        // returning FALSE.
        SetFileDialogResponder([this](OPENFILENAMEW& dialog, bool save) {
            m_dialogs.push_back({std::wstring(dialog.lpstrFilter, FilterLength(dialog.lpstrFilter)),
                                 dialog.lpstrTitle ? dialog.lpstrTitle : L"",
                                 dialog.lpstrDefExt ? dialog.lpstrDefExt : L"", dialog.lpstrFile,
                                 dialog.nFilterIndex, dialog.Flags, save});
            if (m_chosen.empty())
                return FALSE;
            const std::wstring chosen = m_chosen.front();
            m_chosen.pop_front();
            // As the dialog writes it: one full path, or the folder and the names, each ended by a NUL.
            std::memcpy(dialog.lpstrFile, chosen.c_str(), (chosen.size() + 1) * sizeof(wchar_t));
            const auto firstEnd = chosen.find(L'\0');
            // nFileOffset points at the first name. For a multi-select answer it is just past the
            // folder's NUL; for a single path it is just past the last backslash, so for
            // C:\d\a.txt it is 5.
            dialog.nFileOffset =
                static_cast<WORD>(firstEnd != std::wstring::npos ? firstEnd + 1 : chosen.rfind(L'\\') + 1);
            // A nonzero m_filterIndex stands for the filter the person picked; 0 leaves the
            // dialog's own index.
            if (m_filterIndex)
                dialog.nFilterIndex = m_filterIndex;
            return TRUE;
        });
        // Most tests use a 500 ms progress-window delay and no pause between work steps; the
        // long-work test changes both.
        SetProgressWindowDelay(500);
        SetWorkStepPause(0);
        // The form is made after the responders are set, so anything it shows while being built
        // reaches them.
        m_form = std::make_unique<Win32Form1>();
        ShowWindow(m_form->Handle(), SW_SHOW);
        SetForegroundWindow(m_form->Handle());
        Pump();
    }

    void TearDown() override
    {
        // The form is destroyed and its last messages pumped before the responders are cleared, so
        // boxes raised while closing still reach the recorder; an empty responder lets the real
        // dialogs through again.
        m_form.reset();
        Pump();
        SetMessageBoxResponder({});
        SetFileDialogResponder({});
        SetWorkStepPause(0);
    }

    static std::size_t FilterLength(const wchar_t* filter)
    {
        std::size_t length = 0;
        // Scans to the double NUL that ends the filter; the result counts both NULs, so for
        // a\0b\0\0 the loop stops at 3 and 5 is returned.
        while (filter[length] || filter[length + 1])
            ++length;
        return length + 2;
    }

    HWND Find(std::string_view name) const
    {
        // A missing name fails the test but still returns null, so the test goes on and can report
        // further failures.
        const HWND window = m_form->Find(name);
        EXPECT_NE(window, nullptr) << name;
        return window;
    }
    // Clicks a control on the page it lies on, which is shown first.
    void Click(std::string_view name)
    {
        const HWND control = Find(name);
        // Controls lie on a page window; showing that page first means the click lands on a
        // visible control, as a person's would.
        ShowPage(GetParent(control));
        SendMessageW(control, BM_CLICK, 0, 0);
    }
    void ShowPage(HWND page)
    {
        const char* pages[] = {"m_cut", "m_mer", "m_rep"};
        for (int index = 0; index < 3; ++index) {
            // Only the page that is the given window and is not already current gets selected; a
            // window that is not a page changes nothing.
            if (m_form->Find(pages[index]) != page || m_form->CurrentPage() == index)
                continue;
            // TCM_SETCURSEL does not send TCN_SELCHANGE, so the notification the tab control would
            // have sent is sent to the form by hand, making it swap the pages.
            SendMessageW(Find("m_page"), TCM_SETCURSEL, index, 0);
            NMHDR change{Find("m_page"), 0, static_cast<UINT>(TCN_SELCHANGE)};
            SendMessageW(m_form->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
        }
    }
    void SetText(std::string_view name, const std::wstring& text)
    {
        // WM_SETTEXT sets the text as code would, without keystrokes.
        SendMessageW(Find(name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    std::wstring Shown(std::string_view name) const { return TextOf(Find(name)); }
    bool Checked(std::string_view name) const
    {
        return SendMessageW(Find(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    void Drop(std::string_view page, const std::vector<std::filesystem::path>& files)
    {
        // The drop handle goes to the page, as the system's own drop would.
        SendMessageW(Find(page), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
    }
    // Writes the bytes to a file in the test directory and returns its path.
    std::filesystem::path File(std::string_view name, std::string_view bytes)
    {
        const auto path = m_dir / name;
        WriteFile(path, bytes);
        return path;
    }
    // A key as the message loop would hand it to the window.
    bool Key(WPARAM key, bool ctrl = false, bool shift = false)
    {
        BYTE state[256];
        GetKeyboardState(state);
        // The Ctrl and Shift states go into this thread's keyboard state so that key-state checks
        // in the form see them while it handles the key; both are cleared afterwards so later keys
        // arrive plain.
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        state[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(state);
        MSG message{};
        message.hwnd = GetFocus();
        message.message = WM_KEYDOWN;
        message.wParam = key;
        // A repeat count of 1, as for a single press.
        message.lParam = 1;
        // PreTranslate is what the message loop calls before dispatch; its result tells whether
        // the form used the key itself.
        const bool taken = m_form->PreTranslate(message);
        state[VK_CONTROL] = state[VK_SHIFT] = 0;
        SetKeyboardState(state);
        return taken;
    }
    std::string FocusName() const
    {
        const HWND focus = GetFocus();
        // The names are tried in tab order; a focus on none of them gives "?".
        for (const char* name :
             {"m_page",     "m_inputEdit", "m_inputBro",   "RadioButton1", "RadioButton2", "RadioButton3",
              "m_desc",     "m_hello",     "SpinEdit1",    "SpinEdit2",    "Button1",      "ListView1",
              "Button2",    "Button3",     "RadioButton4", "RadioButton5", "RichEdit1",    "m_sta",
              "m_end",      "Button6",     "m_repEdit",    "m_repBro",     "m_repRich",    "m_repEdit1",
              "m_repEdit2", "m_repBut"}) {
            if (m_form->Find(name) == focus)
                return name;
        }
        return "?";
    }
    int ListRows() const { return static_cast<int>(SendMessageW(Find("ListView1"), LVM_GETITEMCOUNT, 0, 0)); }
    std::wstring ListName(int row) const
    {
        wchar_t text[260] = {};
        LVITEMW item{};
        // Sub-item 1 is the list's second column, which holds the file's name.
        item.iSubItem = 1;
        item.pszText = text;
        item.cchTextMax = 260;
        SendMessageW(Find("ListView1"), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        return text;
    }

    // Files made by the tests go into this directory; its entries are compared to show what the
    // work left behind.
    test::TempDir m_dir;
    std::unique_ptr<Win32Form1> m_form;
    std::vector<Box> m_boxes;
    // Queued answers for boxes and chosen paths for dialogs, each taken from the front, one per
    // box or dialog.
    std::deque<int> m_answers;
    std::vector<DialogRun> m_dialogs;
    std::deque<std::wstring> m_chosen;
    DWORD m_filterIndex = 0;
};

TEST_F(Win32Window, IsBuiltFromTheLayout)
{
    const HWND window = m_form->Handle();
    EXPECT_EQ(TextOf(window), L"Brasvel V2.0");
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    // The frame cannot be resized, minimized or maximized, and 510 is the outer width the layout
    // gives.
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) << "fixed, close button only";
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 510);

    // Windows' own controls, with the layout's captions and starting texts as their texts.
    EXPECT_EQ(ClassOf(Find("m_page")), WC_TABCONTROLW);
    EXPECT_EQ(ClassOf(Find("ListView1")), WC_LISTVIEWW);
    for (const char* box : {"m_desc", "RichEdit1", "m_repRich"})
        EXPECT_EQ(_wcsicmp(ClassOf(Find(box)).c_str(), MSFTEDIT_CLASS), 0) << box;
    EXPECT_EQ(ClassOf(m_form->UpDownOf("SpinEdit1")), UPDOWN_CLASSW);
    // The up-down control's buddy is the spin box it steps.
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(m_form->UpDownOf("SpinEdit1"), UDM_GETBUDDY, 0, 0)),
              Find("SpinEdit1"));
    EXPECT_EQ(SendMessageW(Find("m_page"), TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(m_form->CurrentPage(), 0);
    EXPECT_EQ(Shown("m_inputBro"), L"...");
    EXPECT_EQ(Shown("Label1"), L"待切文件： ");
    EXPECT_EQ(Shown("m_hello"), L"hello");
    EXPECT_EQ(Shown("m_sta"), L"Sta");
    EXPECT_EQ(Shown("m_end"), L"End");
    EXPECT_EQ(Shown("SpinEdit1"), L"0");
    EXPECT_EQ(Shown("m_desc").rfind(L"照指定的字节数来切割，优点是可切割", 0), 0u) << Utf8(Shown("m_desc"));
    EXPECT_TRUE(Checked("RadioButton1"));
    EXPECT_TRUE(Checked("RadioButton4"));
    EXPECT_TRUE(IsWindowEnabled(Find("SpinEdit1")));
    EXPECT_FALSE(IsWindowEnabled(Find("SpinEdit2")));
    EXPECT_FALSE(IsWindowEnabled(Find("m_hello")));
    const LRESULT listStyle = SendMessageW(Find("ListView1"), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    EXPECT_TRUE(listStyle & LVS_EX_GRIDLINES);
    EXPECT_TRUE(listStyle & LVS_EX_FULLROWSELECT);

    // A label stands just before the control it names, so that screen readers read it as its name.
    for (const auto& [label, control] : {std::pair{"Label1", "m_inputEdit"},
                                         {"Label2", "m_repEdit"},
                                         {"Label3", "m_repEdit1"},
                                         {"Label4", "m_repEdit2"},
                                         {"StaticText1", "m_sta"},
                                         {"StaticText2", "m_end"}})
        EXPECT_EQ(GetWindow(Find(control), GW_HWNDPREV), Find(label)) << control;

    // Only the three pages take drops.
    for (const char* name : {"m_cut", "m_mer", "m_rep"})
        EXPECT_TRUE(GetWindowLongPtrW(Find(name), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) << name;
    // Neither the tab control, the banner, an edit box, the list nor the window itself accepts
    // files.
    for (const char* name : {"m_page", "Image1", "m_inputEdit", "ListView1"})
        EXPECT_FALSE(GetWindowLongPtrW(Find(name), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) << name;
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(Win32Window, TheBannerShowsTheHandOnlyAfterAMoveOverTheBackground)
{
    const HWND banner = Find("Image1");
    // The move and the cursor query are sent in the order the system sends them, and the cursor
    // the banner set is then read back.
    const auto moveOverBanner = [&] {
        SendMessageW(banner, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        SendMessageW(banner, WM_SETCURSOR, reinterpret_cast<WPARAM>(banner),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    // Before any move over the background, the banner keeps the arrow.
    EXPECT_EQ(moveOverBanner(), LoadCursorW(nullptr, IDC_ARROW));
    // The strip between the pages and the banner is the window's bare background.
    SendMessageW(m_form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(444, 5));
    EXPECT_EQ(moveOverBanner(), LoadCursorW(nullptr, IDC_HAND));
}

// One split through the controls: the mode's radio button, the text for its box, the input's name,
// the expected pieces and the notice.
struct SplitCase {
    const char* name;
    const char* radio;
    const char* input; // the spin edit's text, or the marker
    const char* file;
    std::vector<std::string> pieces;
    const char* notice;
};

// The window fixture run once for each SplitCase.
class Win32Split : public Win32Window, public testing::WithParamInterface<SplitCase>
{
};

TEST_P(Win32Split, CutsThroughTheControls)
{
    const SplitCase& c = GetParam();
    // Ten bytes with X at positions 4 and 7. Split by size 3, a .txt file gives four pieces with
    // one byte left over, while a .dat file folds the remainder into its last piece. Split at the
    // marker X, each piece after the first starts with its X.
    const auto input = File(c.file, "0123X56X89");
    // The browse dialog is answered with the input's path.
    m_chosen.push_back(input.wstring());
    Click("m_inputBro");
    ASSERT_EQ(Shown("m_inputEdit"), input.wstring());
    const char* field = std::string_view(c.radio) == "RadioButton1"   ? "SpinEdit1"
                        : std::string_view(c.radio) == "RadioButton2" ? "SpinEdit2"
                                                                      : "m_hello";
    // RadioButton1 is checked from the start, so only the other modes need a click.
    if (std::string_view(c.radio) != "RadioButton1") {
        Click(c.radio);
        EXPECT_EQ(GetFocus(), Find(field)) << "the mode's box takes the focus";
    }
    EXPECT_TRUE(IsWindowEnabled(Find(field)));
    SetText(field, Wide(c.input));

    Click("Button1");

    // PieceContents lists the pieces made from the input, in order.
    EXPECT_EQ(PieceContents(input), c.pieces);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, c.notice);
    EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(m_boxes[0].owner, m_form->Handle());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Win32Split,
    testing::Values(
        SplitCase{"text_by_size",
                  "RadioButton1",
                  "3",
                  "a.txt",
                  {"012", "3X5", "6X8", "9"},
                  "切割完毕！！收工！！！"},
        SplitCase{
            "binary_by_size", "RadioButton1", "3", "a.dat", {"012", "3X5", "6X89"}, "切割完毕！！收工！！！"},
        SplitCase{"text_into_parts",
                  "RadioButton2",
                  " 3 ",
                  "a.txt",
                  {"012", "3X5", "6X89"},
                  "切割完毕！！收工！！！"},
        SplitCase{"binary_into_parts",
                  "RadioButton2",
                  "3",
                  "a.dat",
                  {"012", "3X5", "6X89"},
                  "切割完毕！！收工！！！"},
        SplitCase{"text_at_a_marker",
                  "RadioButton3",
                  "X",
                  "a.txt",
                  {"0123", "X56", "X89"},
                  "切割完毕，按照文件出现指定字符切割。。。"},
        SplitCase{"binary_at_a_marker",
                  "RadioButton3",
                  "X",
                  "a.dat",
                  {"0123", "X56", "X89"},
                  "切割完毕，按照文件出现指定字符切割。。。"},
        SplitCase{"size_not_below_the_file", "RadioButton1", "10", "a.txt", {}, "文件大小小于或等于分割数"}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST_F(Win32Window, SpinEditsHoldAnyIntegerAndStepWithoutBounds)
{
    const auto input = File("a.txt", "0123456789");
    Drop("m_cut", {input});
    // Not an integer: nothing happens.
    SetText("SpinEdit1", L"3x");
    Click("Button1");
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(PieceContents(input).empty());

    // The arrows step by one from whatever the box holds, below 0 too.
    SetText("SpinEdit1", L"0");
    // UDN_DELTAPOS goes to the up-down's parent page with iPos 0 and iDelta -1, which moves the
    // box from 0 to -1; two steps of +1 then bring it to 1.
    NMUPDOWN step{{m_form->UpDownOf("SpinEdit1"), 0, UDN_DELTAPOS}, 0, -1};
    SendMessageW(Find("m_cut"), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&step));
    EXPECT_EQ(Shown("SpinEdit1"), L"-1");
    step.iDelta = 1;
    SendMessageW(Find("m_cut"), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&step));
    SendMessageW(Find("m_cut"), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&step));
    EXPECT_EQ(Shown("SpinEdit1"), L"1");
}

TEST_F(Win32Window, ARadioButtonTellsOnlyWhenItBecomesChecked)
{
    Click("RadioButton3");
    SetText("m_hello", L"typed");
    Click("RadioButton3"); // checked already: no handler, the box keeps its text and the focus stays
    EXPECT_TRUE(IsWindowEnabled(Find("m_hello")));
    Click("RadioButton1");
    EXPECT_FALSE(IsWindowEnabled(Find("m_hello")));
    EXPECT_TRUE(Checked("RadioButton1"));
    EXPECT_FALSE(Checked("RadioButton3"));
    // Only the checked button of a group is a tab stop.
    EXPECT_TRUE(GetWindowLongPtrW(Find("RadioButton1"), GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongPtrW(Find("RadioButton3"), GWL_STYLE) & WS_TABSTOP);
}

TEST_F(Win32Window, MergesByMarkersAndPlainly)
{
    const auto one = File("1.txt", "qqS123E");
    const auto two = File("2.txt", "mmSabcE");
    // A multi-select answer: the folder, then each name, each ended by a NUL.
    m_chosen.push_back(m_dir.Path().wstring() + L'\0' + L"1.txt" + L'\0' + L"2.txt" + L'\0');
    Click("Button2");
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_TRUE(m_dialogs[0].flags & OFN_ALLOWMULTISELECT);
    EXPECT_EQ(m_dialogs[0].filter,
              Filter({L"Text (*.txt)", L"*.txt", L"JS/CSS (*.js;*.css)", L"*.js;*.css",
                      L"HTML (*.html;*.htm;*.shtml;*.xml)", L"*.html;*.htm;*.shtml;*.xml"}));
    // The list gets one row per chosen file, in the order they were chosen.
    ASSERT_EQ(ListRows(), 2);
    EXPECT_EQ(ListName(0), L"1.txt");
    EXPECT_EQ(ListName(1), L"2.txt");

    SetText("m_sta", L"S");
    SetText("m_end", L"E");
    const auto output = m_dir / "out.txt";
    m_chosen.push_back(output.wstring());
    Click("Button6");
    // With markers S and E, each file contributes only its part from S through E, so qqS123E gives
    // S123E.
    EXPECT_EQ(ReadFile(output), "S123ESabcE");
    ASSERT_EQ(m_dialogs.size(), 2u);
    const DialogRun& save = m_dialogs[1];
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.title, L"已经完成合并。。保存起来吧！！！");
    EXPECT_EQ(save.defaultExt, L"txt");
    EXPECT_TRUE(save.flags & OFN_OVERWRITEPROMPT);
    EXPECT_TRUE(save.flags & OFN_EXPLORER);

    // RadioButton5 switches to plain joining, which keeps every byte of both files.
    Click("RadioButton5");
    EXPECT_EQ(Shown("RichEdit1").rfind(L"只是简单将文件相接起来", 0), 0u);
    m_chosen.push_back(output.wstring());
    Click("Button6");
    EXPECT_EQ(ReadFile(output), "qqS123EmmSabcE");
    // The save dialog offers the last name again.
    EXPECT_EQ(m_dialogs.back().offered, output.wstring());
    // The first box came from the marker merge; the second is the plain merge's notice.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].title, "合并器");
    EXPECT_EQ(m_boxes[1].text, "OK!!完工！！！");

    // Button3 empties the list.
    Click("Button3");
    EXPECT_EQ(ListRows(), 0);
}

TEST_F(Win32Window, ReplacesAndSavesKeepingEveryByte)
{
    // A NUL and GBK text: the box shows the NUL as its sign, and the bytes underneath are kept.
    const auto input = File("r.txt", std::string("abc\0\xD6\xD0\r\nabc", 11));
    m_chosen.push_back(input.wstring());
    Click("m_repBro");
    EXPECT_EQ(Shown("m_repEdit"), input.wstring());
    EXPECT_EQ(Shown("m_repRich"), L"abc\u2400中\r\nabc");
    // With m_filterIndex at 0, the recorded index is the one the form put in the dialog.
    EXPECT_EQ(m_dialogs[0].filterIndex, 1u);

    SetText("m_repEdit1", L"b");
    SetText("m_repEdit2", L"bb");
    const auto output = m_dir / "saved.txt";
    // The Yes answer to the save question leads on to the save dialog, which is answered with
    // output.
    m_answers = {IDYES};
    m_chosen.push_back(output.wstring());
    Click("m_repBut");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "替换完毕，是否需要保存？？？");
    EXPECT_EQ(m_boxes[0].title, "字符替换");
    EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
    // Each b becomes bb on both lines, so 11 bytes grow to 13, with the NUL, the GBK pair and CR
    // LF unchanged.
    EXPECT_EQ(ReadFile(output), std::string("abbc\0\xD6\xD0\r\nabbc", 13));

    // Typed into: read back from what the box shows, the sign as a NUL, breaks as the file had them.
    SendMessageW(Find("m_repRich"), EM_SETSEL, 0, 0);
    // A z typed at the start of the box becomes part of the text that is saved.
    SendMessageW(Find("m_repRich"), WM_CHAR, L'z', 1);
    m_answers = {IDYES};
    m_chosen.push_back(output.wstring());
    // There is no zz in the text, so nothing is replaced and the file saved is the typed text: 14
    // bytes beginning with the z.
    SetText("m_repEdit1", L"zz");
    Click("m_repBut");
    EXPECT_EQ(ReadFile(output), std::string("zabbc\0\xD6\xD0\r\nabbc", 14));

    // An empty string to replace: the notice, and the focus to its box.
    SetText("m_repEdit1", L"");
    Click("m_repBut");
    EXPECT_EQ(m_boxes.back().text, "请输入需要替换的字符串！！不然我怎么工作？？？");
    EXPECT_EQ(GetFocus(), Find("m_repEdit1"));
}

TEST_F(Win32Window, AFailureShowsTheErrorBox)
{
    // The dropped path does not exist, so opening it fails.
    Drop("m_cut", {m_dir / "missing.txt"});
    SetText("SpinEdit1", L"3");
    Click("Button1");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].title, "Brasvel V2.0");
    EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
    // The error text starts with the file message and ends with a full stop.
    EXPECT_EQ(m_boxes[0].text.rfind("Cannot open file", 0), 0u) << m_boxes[0].text;
    EXPECT_EQ(m_boxes[0].text.back(), '.');
}

TEST_F(Win32Window, DropsGoToThePageTheyAreMadeOn)
{
    const auto a = File("a.txt", "first");
    const auto b = File("b.txt", "second");
    const auto c = File("c.txt", "third");

    // Of several files dropped on the cutting page, only the first is taken.
    Drop("m_cut", {a, b, c});
    EXPECT_EQ(Shown("m_inputEdit"), a.wstring());

    ShowPage(Find("m_mer"));
    EXPECT_TRUE(IsWindowVisible(Find("m_mer")));
    EXPECT_FALSE(IsWindowVisible(Find("m_cut")));
    // The merging page appends every dropped file: two, then one more, for three rows.
    Drop("m_mer", {a, b});
    Drop("m_mer", {a});
    ASSERT_EQ(ListRows(), 3);
    EXPECT_EQ(ListName(2), L"a.txt");

    // The replace page also takes the first file and shows its contents.
    Drop("m_rep", {c, a});
    EXPECT_EQ(Shown("m_repEdit"), c.wstring());
    EXPECT_EQ(Shown("m_repRich"), L"third");

    // The window itself takes no drop: the message changes nothing.
    const HDROP refused = MakeDrop({b});
    SendMessageW(m_form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(refused), 0);
    // The window did not take the drop, so the test releases the handle itself.
    DragFinish(refused);
    EXPECT_EQ(Shown("m_inputEdit"), a.wstring());
    EXPECT_EQ(ListRows(), 3);
}

TEST_F(Win32Window, TheKeyboardOfWindowsDialogs)
{
    // Each Tab goes through Key, as the message loop would pass it.
    SetFocus(Find("m_page"));
    std::vector<std::string> order;
    for (int i = 0; i < 7; ++i) {
        Key(VK_TAB);
        order.push_back(FocusName());
    }
    // Disabled boxes and unchecked radio buttons are passed over; Tab leaves the hint box.
    EXPECT_EQ(order, (std::vector<std::string>{"m_inputEdit", "m_inputBro", "RadioButton1", "m_desc",
                                               "SpinEdit1", "Button1", "m_page"}));
    // Shift+Tab from m_page goes back to Button1.
    Key(VK_TAB, false, true);
    EXPECT_EQ(FocusName(), "Button1");

    // Arrows move within the radio group and check the button they reach.
    SetFocus(Find("RadioButton1"));
    Key(VK_DOWN);
    EXPECT_TRUE(Checked("RadioButton2"));
    EXPECT_FALSE(Checked("RadioButton1"));
    EXPECT_EQ(FocusName(), "SpinEdit2") << "the mode's box takes the focus";

    // Ctrl+Tab and Ctrl+PageDown/PageUp go from page to page.
    EXPECT_TRUE(Key(VK_TAB, true));
    EXPECT_EQ(m_form->CurrentPage(), 1);
    EXPECT_TRUE(IsWindowVisible(Find("m_mer")));
    EXPECT_TRUE(Key(VK_NEXT, true));
    EXPECT_EQ(m_form->CurrentPage(), 2);
    // Ctrl+PageUp returns to page 1, and Ctrl+Shift+Tab then returns to page 0.
    EXPECT_TRUE(Key(VK_PRIOR, true));
    EXPECT_TRUE(Key(VK_TAB, true, true));
    EXPECT_EQ(m_form->CurrentPage(), 0);

    // Enter presses the focused button.
    Key(VK_NEXT, true);
    // The drop puts a row in the list, so an empty list shows that Enter pressed Button3.
    Drop("m_mer", {m_dir / "x.txt"});
    SetFocus(Find("Button3"));
    EXPECT_TRUE(Key(VK_RETURN));
    EXPECT_EQ(ListRows(), 0);
}

// The real MessageBoxW, answered from a hook on this thread.
HHOOK g_hook = nullptr;
// The owner and text of each real box seen, filled in by the hook.
std::vector<std::pair<HWND, std::wstring>> g_realBoxes;

LRESULT CALLBACK AnswerBoxes(int code, WPARAM wParam, LPARAM lParam)
{
    // HCBT_ACTIVATE comes as a window is about to be activated, and #32770 is the dialog class
    // that message boxes use.
    if (code == HCBT_ACTIVATE) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        if (ClassOf(box) == L"#32770") {
            wchar_t text[256] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 256);
            g_realBoxes.emplace_back(GetWindow(box, GW_OWNER), text);
            // Posting IDOK closes the box once its own loop runs, so the call that showed it
            // returns.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    // Passing the call on keeps any other hook in the chain working.
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

TEST_F(Win32Window, NoticesAreTheSystemsMessageBoxesOwnedByTheWindow)
{
    // An empty responder lets the real MessageBoxW show.
    SetMessageBoxResponder({});
    g_realBoxes.clear();
    // The hook watches only this thread, where the box is shown.
    g_hook = SetWindowsHookExW(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
    Click("Button6"); // an empty list
    UnhookWindowsHookEx(g_hook);
    ASSERT_EQ(g_realBoxes.size(), 1u);
    EXPECT_EQ(g_realBoxes[0].first, m_form->Handle());
    EXPECT_EQ(g_realBoxes[0].second, L"请加入待合并文件");
}

// Long work: the window takes no input, the progress window comes, and 取消 or a close stops the work.
struct Watch {
    HWND window;
    bool close; // a close request to the window instead of 取消
    // These fields are filled in by PressCancel while the progress window is up.
    bool windowWasDisabled = false;
    std::wstring title;
    std::wstring label;
    bool done = false;
};
// The watch for the current round; it is null between rounds, so a late timer call does nothing.
Watch* g_watch = nullptr;

void CALLBACK PressCancel(HWND, UINT, UINT_PTR timer, DWORD)
{
    // The timer fires every 20 ms. Until the progress window exists it does nothing, and done
    // keeps it from acting twice.
    const HWND progress = FindWindowW(kProgressClass, nullptr);
    if (!g_watch || g_watch->done || !progress)
        return;
    g_watch->done = true;
    KillTimer(nullptr, timer);
    // Whether the main window was disabled during the work, the progress window's title, and its
    // first child's text are kept for the test to check after the work ends.
    g_watch->windowWasDisabled = !IsWindowEnabled(g_watch->window);
    g_watch->title = TextOf(progress);
    g_watch->label = TextOf(GetWindow(progress, GW_CHILD));
    EXPECT_EQ(GetWindow(progress, GW_OWNER), g_watch->window);
    // A posted WM_CLOSE reaches the window through its loop, while the cancel button is clicked
    // directly.
    if (g_watch->close)
        PostMessageW(g_watch->window, WM_CLOSE, 0, 0);
    else
        SendMessageW(GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
}

TEST_F(Win32Window, LongWorkCanBeCancelledOrClosed)
{
    // The file is 3 MiB, 3145728 bytes. Cut into 1000-byte pieces of a .dat file, it gives 3145
    // pieces, the 728-byte remainder going into the last one, as in binary_by_size.
    const auto input = File("big.dat", std::string(std::size_t{3} << 20, 'x'));
    Drop("m_cut", {input});
    SetText("SpinEdit1", L"1000");
    // The progress window shows at once and each step pauses 300 ms, so the work is still running
    // when the timer fires.
    SetProgressWindowDelay(0);
    SetWorkStepPause(300);
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "cancel");
        Watch watch{m_form->Handle(), close, false, {}, {}, false};
        g_watch = &watch;
        // A thread timer with no window; its callback is dispatched by whatever message loop runs
        // while the work goes on.
        SetTimer(nullptr, 0, 20, PressCancel);
        // 3145 pieces: asked about before the work starts.
        m_answers = {IDYES};
        Click("Button1");
        // Pumps what is left, including the posted close in the second round.
        Pump();
        g_watch = nullptr;
        EXPECT_TRUE(watch.done);
        EXPECT_TRUE(watch.windowWasDisabled);
        EXPECT_EQ(watch.title, L"Brasvel V2.0");
        EXPECT_EQ(watch.label, L"正在切割 big.dat …");
        ASSERT_EQ(m_boxes.size(), 1u) << "a cancel says nothing";
        EXPECT_EQ(m_boxes[0].text, "切割“big.dat”将生成 3145 个文件。\n是否继续？");
        m_boxes.clear();
        // The cancel removes any pieces already written, leaving only the input.
        EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"big.dat"}) << "a cancel leaves nothing";
        EXPECT_FALSE(FindWindowW(kProgressClass, nullptr));
        // After a close the window is gone, so its enabled state is checked only after a cancel.
        if (!close) {
            EXPECT_TRUE(IsWindowEnabled(m_form->Handle()));
        }
    }
    EXPECT_FALSE(IsWindow(Find("m_page"))) << "the close request closed the window once the work stopped";
}

TEST_F(Win32Window, AQuestionFromTheWorkIsAskedOnTheWindowsThread)
{
    // UTF-8 without a mark; Korean is not in GBK.
    const auto input = File("k.txt", "ab\n\xED\x95\x9C x\n");
    Drop("m_cut", {input});
    SetText("SpinEdit1", L"2");
    // No to the question about the character the page lacks, so no piece is written.
    m_answers = {IDNO};
    Click("Button1");
    ASSERT_EQ(m_boxes.size(), 1u);
    // The question comes from the work, but its box is shown on the test's thread, which is the
    // window's thread.
    EXPECT_EQ(m_boxes[0].thread, GetCurrentThreadId());
    EXPECT_EQ(m_boxes[0].owner, m_form->Handle());
    EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
    EXPECT_NE(m_boxes[0].text.find("U+D55C"), std::string::npos) << m_boxes[0].text;
    EXPECT_TRUE(PieceContents(input).empty());
}

// The split at a marker asks from the thread that writes its pieces: the box shows on the window's thread.
TEST_F(Win32Window, EarlierPiecesAreAskedAboutOnTheWindowsThread)
{
    const auto input = File("a.txt", "aXbXc");
    // Pieces 1 to 4 from an earlier split already exist.
    for (int number = 1; number <= 4; ++number)
        WriteFile(m_dir / ("a.txt_" + std::to_string(number) + ".txt"), "old");
    const auto before = m_dir.Entries();
    Drop("m_cut", {input});
    Click("RadioButton3");
    SetText("m_hello", L"X");
    m_answers = {IDNO};
    // Splitting aXbXc at X gives three pieces, so three old pieces would be replaced and the
    // fourth would stay; answering No leaves the directory and all four old pieces as they were.
    Click("Button1");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].thread, GetCurrentThreadId());
    EXPECT_EQ(m_boxes[0].owner, m_form->Handle());
    EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
    EXPECT_EQ(m_boxes[0].text, "“a.txt”之前切出的文件中有 3 个将被替换；另有之前的第 4 个会留下。\n是否继续？");
    EXPECT_EQ(m_dir.Entries(), before);
    EXPECT_EQ(PieceContents(input), (std::vector<std::string>{"old", "old", "old", "old"}));
}

} // namespace
