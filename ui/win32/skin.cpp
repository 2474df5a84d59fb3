/*
 * Paints the window's controls in the skin's colours through Win32's own hooks. ControlColour
 * answers WM_CTLCOLOR* with text and ground colours and a brush. DrawButton draws a push button
 * whole in custom draw, and DrawTab and PaintGroupBox draw tabs and group boxes. Every brush comes
 * from Brush's cache, which keeps one brush per colour for the whole run; none is deleted here.
 * TakeColours turns off a control's visual style so it takes these colours.
 */
#include "ui/win32/skin.h"

#include <uxtheme.h>

#include <map>
#include <string>

namespace brasvel::win32::skin
{

// Creates a brush on a colour's first request and hands back the same handle on every later one.
HBRUSH Brush(COLORREF colour)
{
    // A handful of colours for the whole run.
    static std::map<COLORREF, HBRUSH> brushes;
    HBRUSH& brush = brushes[colour];
    if (!brush)
        brush = CreateSolidBrush(colour);
    return brush;
}

// Edits and list boxes get the edit ground, an edit asking as a static gets the read-only or
// disabled ground, and all else the page background. A disabled control's text takes the disabled
// colour whatever `text` asks. The class name is read into 16 characters, enough to match "Edit".
LRESULT ControlColour(UINT message, HDC dc, HWND control, COLORREF text)
{
    COLORREF back = kBackground;
    COLORREF fore = text == kNone ? kText : text;
    wchar_t kind[16] = {};
    GetClassNameW(control, kind, 16);
    const bool edit = _wcsicmp(kind, L"Edit") == 0;
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) {
        back = kEdit;
    } else if (message == WM_CTLCOLORSTATIC && edit) {
        // Read-only and disabled edits ask as statics do.
        back = IsWindowEnabled(control) ? kReadOnly : kDisabled;
    }
    if (!IsWindowEnabled(control))
        fore = kDisabledText;
    SetTextColor(dc, fore);
    SetBkColor(dc, back);
    return reinterpret_cast<LRESULT>(Brush(back));
}

LRESULT DrawButton(const NMCUSTOMDRAW& draw, COLORREF text)
{
    // Only the pre-paint stage is drawn; answering CDRF_SKIPDEFAULT there leaves the system
    // nothing of the button to draw.
    if (draw.dwDrawStage != CDDS_PREPAINT)
        return CDRF_DODEFAULT;
    const UINT state = draw.uItemState;
    const bool disabled = state & CDIS_DISABLED;
    // Disabled wins over pressed, pressed over hot: e.g. a hot and pressed button shows
    // kButtonPressed.
    const COLORREF back = disabled                ? kButtonDisabled
                          : state & CDIS_SELECTED ? kButtonPressed
                          : state & CDIS_HOT      ? kButtonHot
                                                  : kButton;
    const COLORREF border = state & CDIS_FOCUS ? kFocus : kButtonBorder;
    const HDC dc = draw.hdc;
    RECT box = draw.rc;
    // The whole rect is filled with the border colour, then the inside one pixel in with the
    // ground, leaving a one-pixel border.
    FillRect(dc, &box, Brush(border));
    InflateRect(&box, -1, -1);
    FillRect(dc, &box, Brush(back));

    wchar_t caption[64] = {};
    GetWindowTextW(draw.hdr.hwndFrom, caption, 64);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? kDisabledText : text == kNone ? kText : text);
    // The button's own font, so the caption matches the control's size; the old font goes back
    // before returning.
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(draw.hdr.hwndFrom, WM_GETFONT, 0, 0)));
    DrawTextW(dc, caption, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    // The focus rectangle is left out while the button's UI state hides focus cues.
    if (state & CDIS_FOCUS && !(SendMessageW(draw.hdr.hwndFrom, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
        InflateRect(&box, -2, -2);
        DrawFocusRect(dc, &box);
    }
    return CDRF_SKIPDEFAULT;
}

void DrawTab(const DRAWITEMSTRUCT& draw, const wchar_t* title)
{
    const bool selected = draw.itemState & ODS_SELECTED;
    RECT box = draw.rcItem;
    FillRect(draw.hDC, &box, Brush(selected ? kBackground : kTabBackground));
    SetBkMode(draw.hDC, TRANSPARENT);
    SetTextColor(draw.hDC, selected ? kFocus : kTabText);
    DrawTextW(draw.hDC, title, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (draw.itemState & ODS_FOCUS) {
        InflateRect(&box, -2, -2);
        DrawFocusRect(draw.hDC, &box);
    }
}

void PaintGroupBox(HWND box, COLORREF text)
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(box, &paint);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
    wchar_t caption[64] = {};
    GetWindowTextW(box, caption, 64);
    RECT client;
    GetClientRect(box, &client);
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption, lstrlenW(caption), &extent);
    // The frame runs through the middle of the caption's line; the caption stands on the page's ground.
    RECT frame = client;
    frame.top += extent.cy / 2;
    FrameRect(dc, &frame, Brush(kFrame));
    // The caption box starts 7 pixels in and is 4 wider than the text, so the frame line breaks
    // around it.
    RECT label{7, 0, 7 + extent.cx + 4, extent.cy};
    FillRect(dc, &label, Brush(kBackground));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, !IsWindowEnabled(box) ? kDisabledText : text == kNone ? kText : text);
    DrawTextW(dc, caption, -1, &label, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    EndPaint(box, &paint);
}

void TakeColours(HWND control)
{
    // Empty theme names turn off the visual style for this one control.
    SetWindowTheme(control, L"", L"");
}

} // namespace brasvel::win32::skin
