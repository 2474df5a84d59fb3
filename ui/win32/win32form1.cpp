/*
 * Builds the one window from the layout table kLayout, where row 0 is the window and every other
 * row a control whose id is kFirstId plus its row. It routes the controls' events to TForm1's
 * handlers through kConnections and kHandlers. Pages pass their controls' messages up to the
 * window procedure, which turns commands, notifications and colour requests into events, skin
 * drawing and RichBox upkeep. TForm1 calls back through the methods below the "What the window
 * offers TForm1" line to read and set controls, show boxes and dialogs, and run long work. The
 * constructor must make the controls before ApplyLayout moves them and sets their fonts.
 */
#include "ui/win32/win32form1.h"

#include "app/errorguard.h"
#include "platform/codepage.h"
#include "platform/pathtext.h"
#include "ui/win32/dpi.h"
#include "ui/win32/layout.h"
#include "ui/win32/longwork.h"
#include "ui/win32/resource.h"
#include "ui/win32/skin.h"

#include <commctrl.h>
#include <oleacc.h>
#include <richedit.h>
#include <shellapi.h>

#include <charconv>
#include <filesystem>

namespace brasvel::win32
{

// A spin edit's value: the integer its text holds, else 0.
std::int64_t SpinValue(HWND edit);

namespace
{

using app::Control;

constexpr const wchar_t* kFormClass = L"BrasvelForm1";
constexpr const wchar_t* kPageClass = L"BrasvelPage";
constexpr int kFirstId = 1000;
// A page hands a drop to the window: wParam the drop, lParam the page.
constexpr UINT kDropOnPage = WM_APP + 1;
// Long work's thread asks for a message box: lParam a BoxRequest.
constexpr UINT kShowBox = WM_APP + 2;

// Lives on the asking thread's stack: SendMessageW blocks that thread until the window's thread
// has filled in answer, so the views stay valid meanwhile.
struct BoxRequest {
    std::string_view text;
    std::string_view title;
    app::BoxKind kind;
    app::Answer answer;
};

// TForm1's handlers by the names the layout binds the controls' events to.
const std::map<std::string_view, void (TForm1::*)()> kHandlers = {
    {"m_inputBroClick()", &TForm1::m_inputBroClick},
    {"RadioButton1Click()", &TForm1::RadioButton1Click},
    {"RadioButton2Click()", &TForm1::RadioButton2Click},
    {"RadioButton3Click()", &TForm1::RadioButton3Click},
    {"Button1Click()", &TForm1::Button1Click},
    {"Button2Click()", &TForm1::Button2Click},
    {"Button3Click()", &TForm1::Button3Click},
    {"RadioButton4Click()", &TForm1::RadioButton4Click},
    {"RadioButton5Click()", &TForm1::RadioButton5Click},
    {"Button6Click()", &TForm1::Button6Click},
    {"m_repBroClick()", &TForm1::m_repBroClick},
    {"m_repButClick()", &TForm1::m_repButClick},
    {"Image1Click()", &TForm1::Image1Click},
    {"Image1MouseMove()", &TForm1::Image1MouseMove},
};

// GetWindowTextLengthW may report more than the text holds, so the string is cut to the count
// GetWindowTextW actually copied.
std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Each wchar_t becomes one char16_t; on Windows both are UTF-16 units, so nothing changes.
std::u16string Units(std::wstring_view wide)
{
    return {wide.begin(), wide.end()};
}

// Line breaks as the rich edit holds them.
std::wstring WithBoxBreaks(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c == L'\n')
            c = L'\r';
    }
    return text;
}

// True only when the font mapper really picked `face` rather than a substitute, and it has a glyph
// for 切; GGI_MARK_NONEXISTING_GLYPHS marks a missing glyph as 0xFFFF. The trial font is deleted
// before returning.
bool HasChineseGlyphs(HDC dc, const std::wstring& face)
{
    LOGFONTW font{};
    font.lfHeight = -12;
    font.lfCharSet = DEFAULT_CHARSET;
    // The copy leaves the last slot for the terminator the zeroed struct already holds; a longer
    // name is cut.
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    const HFONT made = CreateFontIndirectW(&font);
    const HGDIOBJ old = SelectObject(dc, made);
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, chosen);
    WORD glyph = 0xFFFF;
    GetGlyphIndicesW(dc, L"切", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    DeleteObject(made);
    return _wcsicmp(chosen, face.c_str()) == 0 && glyph != 0xFFFF;
}

// The layout's face where the system has it with the Chinese glyphs; else the system's UI font, or a face
// known to hold them.
std::wstring ChooseFace()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const std::wstring candidates[] = {Wide(kLayoutFontFamily),
                                       metrics.lfMessageFont.lfFaceName,
                                       L"Microsoft YaHei UI",
                                       L"Microsoft YaHei",
                                       L"SimSun",
                                       L"WenQuanYi Micro Hei",
                                       L"Noto Sans CJK SC"};
    const HDC dc = GetDC(nullptr);
    // When no candidate passes, the system's message font is kept even without the glyphs.
    std::wstring face = metrics.lfMessageFont.lfFaceName;
    for (const std::wstring& candidate : candidates) {
        // Empty names are skipped, e.g. when the layout names no face.
        if (!candidate.empty() && HasChineseGlyphs(dc, candidate)) {
            face = candidate;
            break;
        }
    }
    ReleaseDC(nullptr, dc);
    return face;
}

LRESULT CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        // One window procedure handles every control's events.
        return SendMessageW(GetParent(page), message, wParam, lParam);
    // The page passes its own handle, so the window can tell which page took the drop.
    case WM_DROPFILES:
        return SendMessageW(GetParent(page), kDropOnPage, wParam, reinterpret_cast<LPARAM>(page));
    default:
        return DefWindowProcW(page, message, wParam, lParam);
    }
}

} // namespace

// The body runs once per process, however many windows ask: common controls, COM on this thread,
// the rich edit library and the page class.
void InitControls()
{
    static const bool done = [] {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES |
                                                           ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS |
                                                           ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        // The shell's dialogs and the screen readers' annotations are COM.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Loading the library registers MSFTEDIT_CLASS, which must exist before CreateControls
        // makes a rich edit.
        LoadLibraryW(L"Msftedit.dll");
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW page{};
        page.cbSize = sizeof page;
        page.lpfnWndProc = PageProc;
        page.hInstance = instance;
        page.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        page.hbrBackground = skin::Brush(skin::kBackground);
        page.lpszClassName = kPageClass;
        RegisterClassExW(&page);
        return true;
    }();
    (void)done;
}

// m_thread records the creating thread so ShowMessageBox can tell calls from long work's thread.
// FormProc sets m_window during CreateWindowExW, so DpiOf, CreateControls and ApplyLayout can use
// it after, and FormCreate runs last on a window fully built.
Win32Form1::Win32Form1() : m_form(*this), m_thread(GetCurrentThreadId())
{
    InitControls();
    static const ATOM formClass = [] {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW form{};
        form.cbSize = sizeof form;
        form.lpfnWndProc = FormProc;
        form.hInstance = instance;
        form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_BRASVEL));
        form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        form.hbrBackground = skin::Brush(skin::kBackground);
        form.lpszClassName = kFormClass;
        return RegisterClassExW(&form);
    }();
    (void)formClass;
    // Chosen before any font is made, since FontFor copies m_face into each.
    m_face = ChooseFace();
    // A fixed single border with the system menu and the close button only.
    CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, Wide(kLayout[0].text).c_str(),
                    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    m_dpi = DpiOf(m_window);
    CreateControls();
    ApplyLayout(true);
    m_form.FormCreate();
}

// The window and its controls go first, then the fonts and banner they were given.
Win32Form1::~Win32Form1()
{
    if (m_window)
        DestroyWindow(m_window);
    for (const auto& [key, font] : m_fonts)
        DeleteObject(font);
    if (m_banner)
        DeleteObject(m_banner);
}

// Linear search of the layout by name; nullptr when no row has it, and row 0's name gives the
// window itself.
HWND Win32Form1::Find(std::string_view name) const
{
    for (int row = 0; row < kLayoutCount; ++row) {
        if (kLayout[row].name == name)
            return m_controls[static_cast<std::size_t>(row)];
    }
    return nullptr;
}

// nullptr for names without an up-down, unknown names included, since RowOf(nullptr) is -1.
HWND Win32Form1::UpDownOf(std::string_view spinEdit) const
{
    const HWND edit = Find(spinEdit);
    const auto found = m_upDowns.find(RowOf(edit));
    return found == m_upDowns.end() ? nullptr : found->second;
}

// The tab index, which counts Page rows in layout order; -1 when no tab is selected.
int Win32Form1::CurrentPage() const
{
    return static_cast<int>(SendMessageW(Find("m_page"), TCM_GETCURSEL, 0, 0));
}

// A window is a layout control only when its id maps to a row and that row holds this very handle;
// the up-downs, made with id 0, and other windows give -1. E.g. id 1004 gives row 4 if
// m_controls[4] is the handle.
int Win32Form1::RowOf(HWND control) const
{
    const int row = GetDlgCtrlID(control) - kFirstId;
    return row >= 0 && row < kLayoutCount && m_controls[static_cast<std::size_t>(row)] == control ? row : -1;
}

HWND Win32Form1::Window(Control control) const
{
    return Find(NameOf(control));
}

// Each row becomes a child of its parent row's window, read from m_controls, so a parent row must
// already be made. Sizes stay 0 until ApplyLayout; the id is kFirstId plus the row, which RowOf
// reverses.
void Win32Form1::CreateControls()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    m_controls.assign(kLayoutCount, nullptr);
    m_wasChecked.assign(kLayoutCount, false);
    // Row 0 is the window itself, so rows with parent 0 land on it.
    m_controls[0] = m_window;
    for (int row = 1; row < kLayoutCount; ++row) {
        const LayoutItem& item = kLayout[row];
        const LayoutKind previous = kLayout[row - 1].kind;
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        const wchar_t* kind = L"STATIC";
        std::wstring text = Wide(item.text);
        // A radio group runs from its first button to the next control; only its checked button is a tab
        // stop.
        if (item.kind != LayoutKind::RadioButton || previous != LayoutKind::RadioButton)
            style |= WS_GROUP;
        // A radio button is a tab stop only while checked; Command moves the stop as the check
        // moves.
        if (item.tabStop && (item.kind != LayoutKind::RadioButton || item.checked))
            style |= WS_TABSTOP;
        if (!item.enabled)
            style |= WS_DISABLED;
        switch (item.kind) {
        case LayoutKind::Form:
            break;
        case LayoutKind::Page:
            // The page's style is set whole below, dropping the group, tab-stop and disabled bits
            // chosen above.
            kind = kPageClass;
            // The first page is on show at start.
            style = WS_CHILD | WS_CLIPSIBLINGS | (row == 1 ? WS_VISIBLE : 0);
            // WS_EX_CONTROLPARENT lets Tab and IsDialogMessageW reach the controls inside the
            // page.
            exStyle = WS_EX_CONTROLPARENT;
            break;
        case LayoutKind::Tab:
            kind = WC_TABCONTROLW;
            // The tabs take the skin's colours; the strip and the frame keep the system's drawing.
            style |= WS_CLIPSIBLINGS | TCS_OWNERDRAWFIXED;
            text.clear();
            break;
        case LayoutKind::Image:
            // SS_NOTIFY makes the static send STN_CLICKED, which Command turns into Click().
            style |= SS_BITMAP | SS_NOTIFY;
            text.clear();
            break;
        case LayoutKind::Label:
            style |= SS_LEFT | SS_NOPREFIX;
            break;
        case LayoutKind::Edit:
        case LayoutKind::SpinEdit:
            kind = L"EDIT";
            style |= ES_AUTOHSCROLL | (item.readOnly ? ES_READONLY : 0);
            exStyle = WS_EX_CLIENTEDGE;
            if (item.kind == LayoutKind::SpinEdit)
                text = L"0";
            break;
        case LayoutKind::Button:
            kind = L"BUTTON";
            style |= BS_PUSHBUTTON;
            break;
        case LayoutKind::GroupBox:
            kind = L"BUTTON";
            style |= BS_GROUPBOX;
            break;
        case LayoutKind::RadioButton:
            kind = L"BUTTON";
            style |= BS_AUTORADIOBUTTON;
            break;
        case LayoutKind::RichEdit:
            kind = MSFTEDIT_CLASS;
            // ES_WANTRETURN on writable boxes only, so Enter makes a line there;
            // ES_DISABLENOSCROLL keeps the bar shown, greyed, when nothing scrolls.
            style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL |
                     (item.readOnly ? ES_READONLY : ES_WANTRETURN) |
                     (item.verticalScrollBar ? WS_VSCROLL | ES_DISABLENOSCROLL : 0);
            exStyle = WS_EX_CLIENTEDGE;
            text.clear();
            break;
        case LayoutKind::ListView:
            kind = WC_LISTVIEWW;
            style |= LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
            exStyle = WS_EX_CLIENTEDGE;
            text.clear();
            break;
        }
        const HWND parent = m_controls[static_cast<std::size_t>(item.parent)];
        const HWND control =
            CreateWindowExW(exStyle, kind, text.c_str(), style, 0, 0, 0, 0, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstId + row)), instance, nullptr);
        m_controls[static_cast<std::size_t>(row)] = control;

        switch (item.kind) {
        case LayoutKind::Tab: {
            int index = 0;
            // Each Page row becomes one tab in layout order, so a tab's index and its page's index
            // among Page rows agree; CurrentPage and ShowPage rely on that.
            for (int page = 1; page < kLayoutCount; ++page) {
                if (kLayout[page].kind != LayoutKind::Page)
                    continue;
                std::wstring title = Wide(kLayout[page].text);
                TCITEMW tab{};
                tab.mask = TCIF_TEXT;
                tab.pszText = title.data();
                SendMessageW(control, TCM_INSERTITEMW, index++, reinterpret_cast<LPARAM>(&tab));
            }
            break;
        }
        case LayoutKind::Image:
            // Kept in m_banner for ApplyLayout to size the control by and for the destructor to
            // delete.
            m_banner = static_cast<HBITMAP>(
                LoadImageW(instance, MAKEINTRESOURCEW(IDB_BANNER), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
            SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_banner));
            // Subclassed for the hand cursor and the MouseMove event.
            SetWindowSubclass(control, ControlProc, 1, reinterpret_cast<DWORD_PTR>(this));
            break;
        case LayoutKind::RadioButton:
            SendMessageW(control, BM_SETCHECK, item.checked ? BST_CHECKED : BST_UNCHECKED, 0);
            // m_wasChecked starts from the layout, so a first click on the button already checked
            // fires no Click.
            m_wasChecked[static_cast<std::size_t>(row)] = item.checked;
            skin::TakeColours(control);
            break;
        case LayoutKind::GroupBox:
            // Subclassed so WM_PAINT draws the caption in the layout's colour.
            SetWindowSubclass(control, ControlProc, 1, reinterpret_cast<DWORD_PTR>(this));
            break;
        case LayoutKind::SpinEdit: {
            const HWND upDown = CreateWindowExW(0, UPDOWN_CLASSW, L"",
                                                WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS |
                                                    UDS_NOTHOUSANDS | (item.enabled ? 0 : WS_DISABLED),
                                                0, 0, 0, 0, parent, nullptr, instance, nullptr);
            // No bounds of its own: each step sets the edit's value, which the up-down never holds.
            SendMessageW(upDown, UDM_SETRANGE32, static_cast<WPARAM>(-0x7FFFFFFF), 0x7FFFFFFF);
            SendMessageW(upDown, UDM_SETPOS32, 0, 0);
            // Keyed by the spin edit's row: ApplyLayout buddies the pair through it and
            // UDN_DELTAPOS finds the edit through it.
            m_upDowns[row] = upDown;
            break;
        }
        case LayoutKind::RichEdit: {
            // Plain text with undo across many steps; the mode is set while the box is still
            // empty, before any text is given.
            SendMessageW(control, EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE, 0);
            SendMessageW(control, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
            // ENM_CHANGE makes the box send EN_CHANGE, which Command passes to RichBox::Changed.
            SendMessageW(control, EM_SETEVENTMASK, 0, ENM_CHANGE);
            SendMessageW(control, EM_SETBKGNDCOLOR, 0, item.readOnly ? skin::kReadOnly : skin::kEdit);
            // A file dropped on the box belongs to its page.
            RevokeDragDrop(control);
            // Subclassed for the Tab handling in WM_GETDLGCODE.
            SetWindowSubclass(control, ControlProc, 1, reinterpret_cast<DWORD_PTR>(this));
            // One RichBox per rich edit, keyed by its handle.
            m_boxes.emplace(control, RichBox(control));
            break;
        }
        case LayoutKind::ListView: {
            SendMessageW(control, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                         LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER);
            // The list view's colours are set here, since it takes them through its own messages
            // rather than WM_CTLCOLOR*.
            SendMessageW(control, LVM_SETBKCOLOR, 0, skin::kEdit);
            SendMessageW(control, LVM_SETTEXTBKCOLOR, 0, skin::kEdit);
            SendMessageW(control, LVM_SETTEXTCOLOR, 0, skin::kText);
            int index = 0;
            for (const char* caption : kListColumns) {
                std::wstring title = Wide(caption);
                // The first column cannot be centred: it stays empty and 0 wide.
                LVCOLUMNW column{};
                column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
                column.fmt = index == 0 ? LVCFMT_LEFT : LVCFMT_CENTER;
                column.pszText = title.data();
                SendMessageW(control, LVM_INSERTCOLUMNW, index++, reinterpret_cast<LPARAM>(&column));
            }
            break;
        }
        default:
            break;
        }
    }
    // Screen readers take a control's name from the label just before it; the others get the layout's
    // accessible name.
    IAccPropServices* names = nullptr;
    // When the service cannot be made, the controls keep the names the system gives them.
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                   reinterpret_cast<void**>(&names)))) {
        for (int row = 1; row < kLayoutCount; ++row) {
            // An empty accessible name, or a label right before, leaves the control to the screen
            // reader's own naming.
            if (*kLayout[row].accessibleName && kLayout[row - 1].kind != LayoutKind::Label)
                names->SetHwndPropStr(m_controls[static_cast<std::size_t>(row)],
                                      static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                      Wide(kLayout[row].accessibleName).c_str());
        }
        names->Release();
    }
    // The layout's starting texts of the rich edits.
    for (int row = 1; row < kLayoutCount; ++row) {
        // SetShown rather than SetText keeps no bytes, so these boxes read their text from what
        // they show.
        if (kLayout[row].kind == LayoutKind::RichEdit && *kLayout[row].text)
            m_boxes[m_controls[static_cast<std::size_t>(row)]].SetShown(
                WithBoxBreaks(Wide(kLayout[row].text)));
    }
}

// One font per bold flag, scaled size and character set, made on first use and shared by every
// matching control; the destructor deletes them. Rich edits ask for GB2312_CHARSET, other controls
// DEFAULT_CHARSET.
HFONT Win32Form1::FontFor(int row)
{
    const LayoutItem& item = kLayout[row];
    const int points = item.points ? item.points : kLayoutFontPoints;
    const int charset = item.kind == LayoutKind::RichEdit ? GB2312_CHARSET : DEFAULT_CHARSET;
    HFONT& font = m_fonts[{item.bold, Scaled(points, m_dpi), charset}];
    if (!font) {
        LOGFONTW description{};
        // Points to pixels of character height: 8 is 11 at 96 dpi, 9 is 12.
        description.lfHeight = -MulDiv(points, static_cast<int>(m_dpi), 72);
        description.lfWeight = item.bold ? FW_BOLD : FW_NORMAL;
        description.lfCharSet = static_cast<BYTE>(charset);
        description.lfQuality = CLEARTYPE_QUALITY;
        m_face.copy(description.lfFaceName, LF_FACESIZE - 1);
        font = CreateFontIndirectW(&description);
    }
    return font;
}

// With sizeWindow the window is sized so its client area is the layout's form size at this DPI;
// after a DPI change the system's rect is used instead and only the controls move. Each control
// gets its font before its move.
void Win32Form1::ApplyLayout(bool sizeWindow)
{
    const auto s = [this](int v) { return Scaled(v, m_dpi); };
    const LayoutRect& form = kLayout[0].rect;
    if (sizeWindow) {
        RECT outer{0, 0, s(form.width), s(form.height)};
        // Grows the rect by the caption and borders of the window's actual styles; FALSE: no menu.
        AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE)));
        SetWindowPos(m_window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT client;
    GetClientRect(m_window, &client);
    RECT body{};
    for (int row = 1; row < kLayoutCount; ++row) {
        const LayoutItem& item = kLayout[row];
        const HWND control = m_controls[static_cast<std::size_t>(row)];
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(row)), FALSE);
        const LayoutRect& r = item.rect;
        switch (item.kind) {
        case LayoutKind::Tab:
            // Keeps its width and fills the window's height; the pages lie over its body.
            MoveWindow(control, s(r.x), s(r.y), s(r.width), client.bottom, TRUE);
            // The tab's screen rect, mapped to the window's client coordinates, is shrunk by
            // TCM_ADJUSTRECT to the display area under the tabs, which each page fills.
            GetWindowRect(control, &body);
            MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&body), 2);
            SendMessageW(control, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&body));
            for (int page = 1; page < kLayoutCount; ++page) {
                if (kLayout[page].kind == LayoutKind::Page)
                    MoveWindow(m_controls[static_cast<std::size_t>(page)], body.left, body.top,
                               body.right - body.left, body.bottom - body.top, TRUE);
            }
            break;
        case LayoutKind::Page:
            break;
        case LayoutKind::Image: {
            // The banner at its own size from the top-left corner.
            BITMAP picture{};
            GetObjectW(m_banner, sizeof picture, &picture);
            MoveWindow(control, s(r.x), s(r.y), picture.bmWidth, picture.bmHeight, TRUE);
            break;
        }
        case LayoutKind::SpinEdit:
            MoveWindow(control, s(r.x), s(r.y), s(r.width), s(r.height), TRUE);
            // Buddying after the edit's move sets the up-down at the edit's right edge as it now
            // stands.
            SendMessageW(m_upDowns[row], UDM_SETBUDDY, reinterpret_cast<WPARAM>(control), 0);
            break;
        case LayoutKind::RichEdit: {
            MoveWindow(control, s(r.x), s(r.y), s(r.width), s(r.height), TRUE);
            CHARFORMAT2W format{};
            format.cbSize = sizeof format;
            // Only the colour is set, for the text now in the box (SCF_ALL) and for text added
            // later (SCF_DEFAULT).
            format.dwMask = CFM_COLOR;
            format.crTextColor = skin::kText;
            SendMessageW(control, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
            SendMessageW(control, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
            break;
        }
        case LayoutKind::ListView:
            MoveWindow(control, s(r.x), s(r.y), s(r.width), s(r.height), TRUE);
            // Column 0 shrinks to width 0, column 1 takes a fixed scaled width.
            SendMessageW(control, LVM_SETCOLUMNWIDTH, 0, 0);
            SendMessageW(control, LVM_SETCOLUMNWIDTH, 1, s(118));
            break;
        default:
            MoveWindow(control, s(r.x), s(r.y), s(r.width), s(r.height), TRUE);
            break;
        }
    }
}

// WM_NCCREATE is the first message carrying the this pointer from CreateWindowExW; storing it in
// GWLP_USERDATA routes every later message to OnMessage, while earlier ones go to DefWindowProcW.
// At WM_NCDESTROY the link is cut and m_window nulled, so no message reaches the object after its
// window is gone and the destructor does not destroy it again.
LRESULT CALLBACK Win32Form1::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        self->m_window = nullptr;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->OnMessage(message, wParam, lParam);
}

// One subclass procedure for the image, the group boxes and the rich edits, told apart by their
// layout rows; data is the Win32Form1 given to SetWindowSubclass.
LRESULT CALLBACK Win32Form1::ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR data)
{
    auto* self = reinterpret_cast<Win32Form1*>(data);
    switch (message) {
    case WM_GETDLGCODE: {
        // Tab leaves the text boxes, as in Windows' dialogs.
        LRESULT code = DefSubclassProc(control, message, wParam, lParam);
        // lParam is the message being asked about, null when the dialog manager asks in general.
        // E.g. a Tab key-down in a rich edit loses DLGC_WANTTAB and DLGC_WANTALLKEYS, so
        // IsDialogMessageW moves focus instead of inserting a tab.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key && key->message == WM_KEYDOWN && key->wParam == VK_TAB)
            code &= ~(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
        else if (!key)
            code &= ~DLGC_WANTTAB;
        return code;
    }
    case WM_MOUSEMOVE:
        if (const int row = self->RowOf(control); row >= 0 && kLayout[row].kind == LayoutKind::Image)
            self->Fire(row, "MouseMove()");
        break;
    // m_hand is set by ShowHandCursor; until then the image keeps the class cursor.
    case WM_SETCURSOR:
        if (self->m_hand && self->RowOf(control) >= 0 &&
            kLayout[self->RowOf(control)].kind == LayoutKind::Image) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_PAINT:
        // A group box's caption in the layout's colour, which Win32's group box does not take everywhere.
        if (const int row = self->RowOf(control); row >= 0 && kLayout[row].kind == LayoutKind::GroupBox) {
            skin::PaintGroupBox(control,
                                kLayout[row].colour == kNoColour ? skin::kNone : kLayout[row].colour);
            return 0;
        }
        break;
    // The subclass is removed at WM_NCDESTROY, the last message the control gets.
    case WM_NCDESTROY:
        RemoveWindowSubclass(control, ControlProc, 1);
        break;
    default:
        break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

// Every connection matching this row's name and event runs its handler, so one event may have
// several; a handler name missing from kHandlers is skipped.
void Win32Form1::Fire(int row, std::string_view event)
{
    for (const LayoutConnection& connection : kConnections) {
        if (connection.sender != std::string_view(kLayout[row].name) || connection.event != event)
            continue;
        // No exception may leave a window procedure: what a handler lets through goes to the error box.
        if (const auto handler = kHandlers.find(connection.handler); handler != kHandlers.end())
            app::Guarded(*this, Caption(), [&] { (m_form.*(handler->second))(); });
    }
}

// code is WM_COMMAND's notification code; windows that are not layout controls are ignored.
void Win32Form1::Command(HWND control, int code)
{
    const int row = RowOf(control);
    if (row < 0)
        return;
    const LayoutItem& item = kLayout[row];
    switch (item.kind) {
    case LayoutKind::Button:
        if (code == BN_CLICKED)
            Fire(row, "clicked()");
        break;
    case LayoutKind::Image:
        if (code == STN_CLICKED)
            Fire(row, "Click()");
        break;
    case LayoutKind::RadioButton: {
        if (code != BN_CLICKED)
            break;
        // Click fires only for the button that becomes checked; the checked one is the group's tab stop.
        bool becameChecked = false;
        // Every radio button with the same parent is one group here. E.g. clicking the button
        // already checked finds m_wasChecked true for it, so no Click fires.
        for (int other = 1; other < kLayoutCount; ++other) {
            if (kLayout[other].kind != LayoutKind::RadioButton || kLayout[other].parent != item.parent)
                continue;
            const HWND button = m_controls[static_cast<std::size_t>(other)];
            const bool checked = SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
            if (other == row && checked && !m_wasChecked[static_cast<std::size_t>(other)])
                becameChecked = true;
            m_wasChecked[static_cast<std::size_t>(other)] = checked;
            const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
            // Only the checked button keeps WS_TABSTOP, so Tab enters the group at its choice.
            SetWindowLongPtrW(button, GWL_STYLE, checked ? style | WS_TABSTOP : style & ~WS_TABSTOP);
        }
        if (becameChecked)
            Fire(row, "Click()");
        break;
    }
    case LayoutKind::RichEdit:
        if (code == EN_CHANGE)
            m_boxes[control].Changed();
        break;
    default:
        break;
    }
}

// Returns the notification's answer, 0 for those not handled.
LRESULT Win32Form1::Notify(NMHDR& header)
{
    const int row = RowOf(header.hwndFrom);
    if (row >= 0 && kLayout[row].kind == LayoutKind::Tab && header.code == TCN_SELCHANGE) {
        // At TCN_SELCHANGE the strip already holds the new selection.
        ShowPage(CurrentPage());
        return 0;
    }
    if (row >= 0 && kLayout[row].kind == LayoutKind::Button && header.code == NM_CUSTOMDRAW)
        return skin::DrawButton(reinterpret_cast<NMCUSTOMDRAW&>(header),
                                kLayout[row].colour == kNoColour ? skin::kNone : kLayout[row].colour);
    if (row >= 0 && kLayout[row].kind == LayoutKind::ListView && header.code == LVN_GETINFOTIPW) {
        // The row's full path.
        auto& tip = reinterpret_cast<NMLVGETINFOTIPW&>(header);
        // Rows past m_listPaths, or a buffer of no size, give no tip; lstrcpynW cuts a long path
        // to fit.
        if (tip.iItem >= 0 && static_cast<std::size_t>(tip.iItem) < m_listPaths.size() && tip.cchTextMax > 0)
            lstrcpynW(tip.pszText, m_listPaths[static_cast<std::size_t>(tip.iItem)].c_str(), tip.cchTextMax);
        return 0;
    }
    if (header.code == UDN_DELTAPOS) {
        // TRUE keeps the up-down from moving its own position; the new value is the edit's value
        // plus the step, with no bound. E.g. "41" with a step of 1 becomes "42", and "abc" counts
        // as 0, so it becomes "1".
        for (const auto& [spinRow, upDown] : m_upDowns) {
            if (upDown != header.hwndFrom)
                continue;
            const HWND edit = m_controls[static_cast<std::size_t>(spinRow)];
            const std::int64_t value = SpinValue(edit);
            SetWindowTextW(edit, std::to_wstring(value + reinterpret_cast<NMUPDOWN&>(header).iDelta).c_str());
            SendMessageW(edit, EM_SETSEL, 0, -1);
            return TRUE;
        }
    }
    return 0;
}

// Shows the page whose index among Page rows is index and hides the rest. When focus was inside a
// page now hidden, it moves to the shown page's first tab stop, or to the tab strip when that page
// has none. The strip's selection is set when it differs, so it follows the keyboard shortcuts
// too.
void Win32Form1::ShowPage(int index)
{
    const HWND focus = GetFocus();
    int page = 0;
    HWND shown = nullptr;
    bool focusHidden = false;
    for (int row = 1; row < kLayoutCount; ++row) {
        if (kLayout[row].kind != LayoutKind::Page)
            continue;
        const HWND window = m_controls[static_cast<std::size_t>(row)];
        // page counts Page rows, so index 0 is the first Page row in the layout.
        const bool show = page++ == index;
        if (!show && (focus == window || IsChild(window, focus)))
            focusHidden = true;
        ShowWindow(window, show ? SW_SHOW : SW_HIDE);
        if (show)
            shown = window;
    }
    if (SendMessageW(Find("m_page"), TCM_GETCURSEL, 0, 0) != index)
        SendMessageW(Find("m_page"), TCM_SETCURSEL, index, 0);
    if (focusHidden && shown) {
        const HWND first = GetNextDlgTabItem(shown, nullptr, FALSE);
        SetFocus(first ? first : Find("m_page"));
    }
}

// DragFinish releases the drop every time, even when long work refuses it; names become the
// program's path text before TForm1 sees them.
void Win32Form1::Drop(HDROP drop, app::Page page)
{
    std::vector<std::string> names;
    // A window that takes no input takes no drop either.
    if (!LongWorkRunning()) {
        // 0xFFFFFFFF asks DragQueryFileW for the number of files.
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // The first call asks a name's length, the second copies it with room for the
            // terminator.
            std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
            names.push_back(platform::TextOfPath(std::filesystem::path(name)));
        }
    }
    DragFinish(drop);
    if (!names.empty())
        app::Guarded(*this, Caption(), [&] { m_form.ApplicationEvents1Message(page, names); });
}

// Called from the message loop before translation; true means the message was used up. The
// progress window's keys come first, so they reach it while the window is disabled; only messages
// for the window or its controls go further.
bool Win32Form1::PreTranslate(MSG& message)
{
    if (ProgressWindowKey(message))
        return true;
    if (!m_window || (message.hwnd != m_window && !IsChild(m_window, message.hwnd)))
        return false;
    if (message.message == WM_KEYDOWN) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const WPARAM key = message.wParam;
        if (ctrl && (key == VK_TAB || key == VK_NEXT || key == VK_PRIOR)) {
            const bool back = key == VK_PRIOR || (key == VK_TAB && GetKeyState(VK_SHIFT) < 0);
            // Ctrl+Tab or Ctrl+PgDn steps forward, Ctrl+Shift+Tab or Ctrl+PgUp back, through three
            // pages; adding 2 modulo 3 is one step back without going negative. E.g. back from
            // page 0 gives (0+2)%3 = 2.
            ShowPage((CurrentPage() + (back ? 2 : 1)) % 3);
            return true;
        }
        if (key == VK_RETURN && !ctrl) {
            // Enter presses the focused button, as Space does.
            const HWND focus = GetFocus();
            const int row = RowOf(focus);
            // Only enabled layout buttons; Enter elsewhere goes on to IsDialogMessageW.
            if (row >= 0 && kLayout[row].kind == LayoutKind::Button && IsWindowEnabled(focus)) {
                SendMessageW(focus, BM_CLICK, 0, 0);
                return true;
            }
        }
    }
    // The dialog manager handles Tab, arrows and mnemonics among the window's controls.
    return IsDialogMessageW(m_window, &message);
}

LRESULT Win32Form1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Long work's messages are taken first, so a close request during work is handled there and
    // not by WM_CLOSE below.
    if (LongWorkMessage(m_window, message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_COMMAND:
        // Menus and accelerators give lParam 0; only controls' notifications are handled.
        if (lParam)
            Command(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
    case WM_NOTIFY:
        return Notify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: {
        const int row = RowOf(reinterpret_cast<HWND>(lParam));
        // A row's layout colour wins; other windows and rows without one get the skin's text
        // colour.
        const COLORREF colour =
            row >= 0 && kLayout[row].colour != kNoColour ? kLayout[row].colour : skin::kNone;
        return skin::ControlColour(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                   colour);
    }
    case WM_DRAWITEM: {
        const auto& draw = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (draw.CtlType != ODT_TAB)
            return FALSE;
        wchar_t title[64] = {};
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = title;
        tab.cchTextMax = 64;
        // The tab's title is read back from the strip, cut to 63 characters.
        SendMessageW(draw.hwndItem, TCM_GETITEMW, draw.itemID, reinterpret_cast<LPARAM>(&tab));
        skin::DrawTab(draw, title);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        // What the dialog manager asks of a dialog: the next control, or the one given.
        const HWND next =
            lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(m_window, GetFocus(), wParam != 0);
        if (next) {
            SetFocus(next);
            // Edits that report DLGC_HASSETSEL get all their text selected, as in dialogs.
            if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                SendMessageW(next, EM_SETSEL, 0, -1);
        }
        return 0;
    }
    // Deactivation remembers the focused control and activation gives it back, else focus goes to
    // the tab strip; returning 0 leaves DefWindowProcW out of it.
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (const HWND focus = GetFocus(); focus && IsChild(m_window, focus))
                m_savedFocus = focus;
        } else {
            SetFocus(m_savedFocus && IsWindow(m_savedFocus) ? m_savedFocus : Find("m_page"));
        }
        return 0;
    case WM_MOUSEMOVE:
        // Only moves over the bare background reach the window itself.
        m_form.FormMouseMove();
        return 0;
    case WM_GETFONT:
        // Row 0's font, the window's own, for those who ask the window.
        return reinterpret_cast<LRESULT>(FontFor(0));
    case WM_DPICHANGED: {
        // The new DPI is in wParam's high word; the window takes the system's suggested rect, then
        // the controls are laid out again at the new DPI.
        m_dpi = HIWORD(wParam);
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        ApplyLayout(false);
        return 0;
    }
    case kDropOnPage: {
        // The page's index among Page rows becomes the app::Page given to Drop.
        int index = 0;
        for (int row = 1; row < kLayoutCount; ++row) {
            if (kLayout[row].kind != LayoutKind::Page)
                continue;
            if (m_controls[static_cast<std::size_t>(row)] == reinterpret_cast<HWND>(lParam))
                Drop(reinterpret_cast<HDROP>(wParam), static_cast<app::Page>(index));
            ++index;
        }
        return 0;
    }
    case kShowBox: {
        auto* request = reinterpret_cast<BoxRequest*>(lParam);
        // Runs on the window's thread while the sender waits in SendMessageW.
        request->answer = ShowMessageBox(request->text, request->title, request->kind);
        return 0;
    }
    case WM_CLOSE:
        // FormClose runs before the window goes; WM_DESTROY then posts the quit when
        // SetQuitOnDestroy asked for it.
        m_form.FormClose();
        DestroyWindow(m_window);
        return 0;
    case WM_DESTROY:
        if (m_quitOnDestroy)
            PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(m_window, message, wParam, lParam);
    }
}

// ---- What the window offers TForm1

std::string Win32Form1::Caption() const
{
    // The window's title as UTF-8.
    return Utf8(TextOf(m_window));
}

app::Size Win32Form1::DisplaySize() const
{
    // The primary screen's size in pixels.
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

app::Size Win32Form1::OuterSize() const
{
    RECT outer;
    GetWindowRect(m_window, &outer);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void Win32Form1::MoveTo(app::Point topLeft)
{
    SetWindowPos(m_window, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form1::SetOuterWidth(int width)
{
    // Keeps the outer height and changes only the width.
    SetWindowPos(m_window, nullptr, 0, 0, width, OuterSize().height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form1::AcceptDrops(app::Page page)
{
    // app::Page's value indexes this array, so its order follows that enumeration's values.
    static constexpr const char* pages[] = {"m_cut", "m_mer", "m_rep"};
    DragAcceptFiles(Find(pages[static_cast<int>(page)]), TRUE);
}

textio::Text Win32Form1::Text(Control edit) const
{
    // The edit's UTF-16 text converted to the ANSI code page.
    return platform::WideToAnsi(Units(TextOf(Window(edit))));
}

// While the edit still shows what SetPathText put there, the bytes given then come back exactly;
// once the text differs, e.g. the user typed, the shown text is converted afresh.
std::string Win32Form1::PathText(Control edit) const
{
    const HWND window = Window(edit);
    const std::wstring shown = TextOf(window);
    if (const auto set = m_paths.find(window); set != m_paths.end() && set->second.first == shown)
        return set->second.second;
    return platform::TextOfPath(std::filesystem::path(shown));
}

void Win32Form1::SetPathText(Control edit, std::string_view path)
{
    const HWND window = Window(edit);
    const std::wstring shown = platform::PathFromText(path).wstring();
    SetWindowTextW(window, shown.c_str());
    // Kept with the shown form, which PathText compares against.
    m_paths[window] = {shown, std::string(path)};
}

void Win32Form1::SetCaption(Control box, std::string_view text)
{
    // SetShown only: the text is not kept as bytes, so BoxText reads it back from the display.
    m_boxes[Window(box)].SetShown(WithBoxBreaks(Wide(text)));
}

std::int64_t Win32Form1::Value(Control spinEdit) const
{
    return SpinValue(Window(spinEdit));
}

// E.g. " 42 " gives 42 and "+7" gives 7, while "+-7", "4a", "+" and "" give 0; a number beyond the
// 64-bit range fails from_chars and also gives 0.
std::int64_t SpinValue(HWND edit)
{
    // The integer the text holds, blanks around it allowed; anything else is 0.
    const std::string text = Utf8(TextOf(edit));
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return 0;
    const auto end = text.find_last_not_of(" \t") + 1;
    const char* first = text.data() + begin;
    // from_chars takes no plus sign, so one is skipped by hand, but not a lone "+" or one before a
    // minus.
    if (*first == '+' && end - begin > 1 && first[1] != '-')
        ++first;
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(first, text.data() + end, value);
    return error == std::errc() && stop == text.data() + end ? value : 0;
}

bool Win32Form1::Checked(Control radioButton) const
{
    return SendMessageW(Window(radioButton), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Form1::SetEnabled(Control control, bool enabled)
{
    const HWND window = Window(control);
    EnableWindow(window, enabled);
    // A spin edit's up-down follows its edit's state.
    if (const auto upDown = m_upDowns.find(RowOf(window)); upDown != m_upDowns.end())
        EnableWindow(upDown->second, enabled);
}

void Win32Form1::Focus(Control control, bool selectAll)
{
    const HWND window = Window(control);
    SetFocus(window);
    // Kept as the saved focus, so reactivating the window returns to it.
    m_savedFocus = window;
    if (selectAll)
        SendMessageW(window, EM_SETSEL, 0, -1);
}

textio::Text Win32Form1::BoxText(Control box) const
{
    return m_boxes[Window(box)].Text();
}

// The conversion runs under RunOnWindowThread, whose progress window can stop it through the sink;
// text and label are only borrowed for the call.
void Win32Form1::SetBoxText(Control box, const textio::Text& text, std::string_view label)
{
    RichBox& richBox = m_boxes[Window(box)];
    RunOnWindowThread(m_window, Wide(label),
                      [&](platform::ProgressSink& progress) { richBox.SetText(text, &progress); });
}

// Appends a row with an empty first cell and the name in column 1; the full path kept at the same
// index in m_listPaths feeds the tooltip.
void Win32Form1::AddListRow(std::string_view name, std::string_view path)
{
    const HWND list = Find("ListView1");
    std::wstring shown = platform::PathFromText(name).wstring();
    wchar_t empty[] = L"";
    LVITEMW row{};
    row.mask = LVIF_TEXT;
    row.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    row.pszText = empty;
    // The index the insert returns is the one the second column's text is set on.
    row.iItem = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
    row.iSubItem = 1;
    row.pszText = shown.data();
    SendMessageW(list, LVM_SETITEMTEXTW, row.iItem, reinterpret_cast<LPARAM>(&row));
    m_listPaths.push_back(platform::PathFromText(path).wstring());
}

void Win32Form1::ClearList()
{
    // Rows and kept paths are cleared together so tip indexes stay matched.
    SendMessageW(Find("ListView1"), LVM_DELETEALLITEMS, 0, 0);
    m_listPaths.clear();
}

app::Answer Win32Form1::ShowMessageBox(std::string_view text, std::string_view title, app::BoxKind kind)
{
    if (GetCurrentThreadId() != m_thread) {
        // Asked from long work's thread: shown on the window's thread while the work waits.
        BoxRequest request{text, title, kind, app::Answer::No};
        SendMessageW(m_window, kShowBox, 0, reinterpret_cast<LPARAM>(&request));
        return request.answer;
    }
    const app::Answer answer = ShowBox(m_window, Wide(text), Wide(title), kind);
    // The box gives its owner back its input; while work runs the window takes none.
    if (LongWorkRunning())
        EnableWindow(m_window, FALSE);
    return answer;
}

std::vector<std::string> Win32Form1::Execute(const app::FileDialogSettings& settings)
{
    // One dialog per settings object, keyed by its address, made on first use and reused on later
    // calls with the same settings.
    auto& dialog = m_dialogs[&settings];
    if (!dialog)
        dialog = std::make_unique<FileDialog>(settings);
    std::vector<std::string> chosen;
    for (const std::wstring& file : dialog->Execute(m_window))
        chosen.push_back(platform::TextOfPath(std::filesystem::path(file)));
    return chosen;
}

void Win32Form1::RunLongWork(std::string_view label, const app::Work& work)
{
    win32::RunLongWork(m_window, Wide(label), work);
}

void Win32Form1::OpenLink(std::string_view address)
{
    // The shell opens the address with whatever handler is registered for it.
    ShellExecuteW(nullptr, L"open", Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// From now on the image shows the hand; the cursor is set at once when already over the control,
// since WM_SETCURSOR comes only with the next move.
void Win32Form1::ShowHandCursor(Control control)
{
    m_hand = true;
    POINT at;
    GetCursorPos(&at);
    if (WindowFromPoint(at) == Window(control))
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
}

} // namespace brasvel::win32
