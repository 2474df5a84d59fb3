#pragma once
// The one layout (resources/Unit1.ui) as the Win32 window reads it: a table made at build time by
// layoutgen.py, one row per control in the order the window creates them, which is their tab order.

#include <cstdint>

namespace brasvel::win32
{

enum class LayoutKind {
    Form,
    Page,
    Tab,
    Image,
    Label,
    Edit,
    Button,
    GroupBox,
    RadioButton,
    RichEdit,
    SpinEdit,
    ListView
};

constexpr std::uint32_t kNoColour = 0xFFFFFFFF;

struct LayoutRect {
    int x, y, width, height; // at 96 dpi, relative to the parent's client area
};

struct LayoutItem {
    const char* name; // the layout's name: "m_inputEdit"
    LayoutKind kind;
    int parent;                 // row of the parent: the form (0) or a page; -1 for the form
    LayoutRect rect;            // a page's is its tab control's body
    const char* text;           // UTF-8: caption, starting text, tab title
    const char* accessibleName; // UTF-8; the label standing before the control says the same
    bool tabStop;
    bool readOnly;
    bool enabled;
    bool checked;
    bool bold;
    int points;           // 0: the window's font size
    std::uint32_t colour; // COLORREF of the text, or kNoColour
    bool verticalScrollBar;
};

// An event of a control ("clicked()") and the handler of TForm1 it calls ("Button1Click()").
struct LayoutConnection {
    const char* sender;
    const char* event;
    const char* handler;
};

#include "unit1layout.inc"

constexpr int kLayoutCount = static_cast<int>(sizeof kLayout / sizeof kLayout[0]);

} // namespace brasvel::win32
