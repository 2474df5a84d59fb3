#pragma once
// The skin of the Qt window (resources/skin.qss) in Win32's own hooks: the colours answered to
// WM_CTLCOLOR* and the push buttons drawn in NM_CUSTOMDRAW. Controls that cannot take colours cheaply keep
// the system's visual style.

#include <windows.h>

#include <commctrl.h>

namespace brasvel::win32::skin
{

constexpr COLORREF kBackground = RGB(0x1d, 0x2b, 0x36);
constexpr COLORREF kText = RGB(0xe6, 0xf2, 0xf5);
constexpr COLORREF kEdit = RGB(0x0f, 0x18, 0x1f);
constexpr COLORREF kReadOnly = RGB(0x14, 0x20, 0x29);
constexpr COLORREF kDisabled = RGB(0x1a, 0x25, 0x2d);
constexpr COLORREF kDisabledText = RGB(0x6d, 0x85, 0x91);
constexpr COLORREF kButton = RGB(0x2a, 0x41, 0x50);
constexpr COLORREF kButtonHot = RGB(0x33, 0x50, 0x5f);
constexpr COLORREF kButtonPressed = RGB(0x1f, 0x33, 0x40);
constexpr COLORREF kButtonDisabled = RGB(0x1f, 0x2f, 0x3a);
constexpr COLORREF kButtonBorder = RGB(0x4f, 0x75, 0x87);
constexpr COLORREF kFocus = RGB(0x31, 0xfd, 0xee);
constexpr COLORREF kFrame = RGB(0x3d, 0x5a, 0x6b);
constexpr COLORREF kTabBackground = RGB(0x16, 0x22, 0x2b);
constexpr COLORREF kTabText = RGB(0xb8, 0xd4, 0xdc);
constexpr COLORREF kNone = 0xFFFFFFFF;

HBRUSH Brush(COLORREF colour);

// The answer to a WM_CTLCOLOR* message from `control`, whose text is `text` (kNone: the skin's).
LRESULT ControlColour(UINT message, HDC dc, HWND control, COLORREF text);

// Draws a push button whole at CDDS_PREPAINT; returns the custom-draw answer.
LRESULT DrawButton(const NMCUSTOMDRAW& draw, COLORREF text);

// Draws a tab of the tab strip (WM_DRAWITEM of an owner-drawn tab control).
void DrawTab(const DRAWITEMSTRUCT& draw, const wchar_t* title);

// Radio buttons take the colours only without the visual style.
void TakeColours(HWND control);

// Paints a group box (WM_PAINT): its frame, and its caption in `text` (kNone: the skin's).
void PaintGroupBox(HWND box, COLORREF text);

} // namespace brasvel::win32::skin
