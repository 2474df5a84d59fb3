#pragma once
// What a window offers TForm1's handlers: its controls by their layout names, the merge list, message
// boxes, file dialogs, long work and the system's shell. The Qt window and the Win32 window each implement
// it; the tests of the behaviour use a fake.
//
// Strings cross it in three forms: shown text (captions, notices, labels) is UTF-8; a path is the
// platform's path text (platform/pathtext.h); the contents of the marker, string and text boxes are Text
// in the ANSI code page.

#include "platform/progress.h"
#include "textio/text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brasvel::app
{

// The controls the handlers read or change, named as in the layout.
enum class Control {
    m_inputEdit,
    SpinEdit1,
    SpinEdit2,
    m_hello,
    m_desc,
    RichEdit1,
    RadioButton4,
    RadioButton5,
    m_sta,
    m_end,
    m_repEdit,
    m_repEdit1,
    m_repEdit2,
    m_repRich,
    Image1,
};

// The control's name in the layout.
std::string_view NameOf(Control control);

// The three pages, which take dropped files.
enum class Page { m_cut, m_mer, m_rep };

// The three kinds of message box: a notice (warning icon, OK), the question (warning icon, Yes and No) and
// the error box (error icon, OK).
enum class BoxKind { Notice, Question, Error };
enum class Answer { Ok, Yes, No };

enum class FileDialogKind { Open, OpenMany, Save };

// A file dialog as the layout declares it. The window keeps each one's last file name and filter.
struct FileDialogSettings {
    FileDialogKind kind;
    // Descriptions and patterns, '|' between them: "Text (*.txt)|*.txt|All Files(*.*)|*.*".
    std::string filter;
    std::string title;      // empty: the platform's own
    std::string defaultExt; // with its dot: ".txt"
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
struct Size {
    int width = 0;
    int height = 0;
};

using Work = std::function<void(platform::ProgressSink&)>;

// The button of the progress window, which stops the work.
inline constexpr std::string_view kCancelButton = "取消";

class FormWindow
{
public:
    virtual ~FormWindow() = default;

    // The window's caption.
    virtual std::string Caption() const = 0;
    // The size of the primary display, and of the window with its frame.
    virtual Size DisplaySize() const = 0;
    virtual Size OuterSize() const = 0;
    virtual void MoveTo(Point topLeft) = 0;
    // Fixes the window's outer width, frame included; its height stays as laid out.
    virtual void SetOuterWidth(int width) = 0;
    virtual void AcceptDrops(Page page) = 0;

    // An edit's text through the ANSI code page.
    virtual textio::Text Text(Control edit) const = 0;
    // The path an edit holds, byte for byte as it was set while it shows it unchanged.
    virtual std::string PathText(Control edit) const = 0;
    virtual void SetPathText(Control edit, std::string_view path) = 0;
    // Replaces a read-only box's text.
    virtual void SetCaption(Control box, std::string_view text) = 0;
    // A spin edit's value: the integer its text holds, else 0.
    virtual std::int64_t Value(Control spinEdit) const = 0;
    virtual bool Checked(Control radioButton) const = 0;
    virtual void SetEnabled(Control control, bool enabled) = 0;
    // Gives a control the focus; an edit's whole text selected with `selectAll`.
    virtual void Focus(Control control, bool selectAll) = 0;

    // The text box of the replace page, every byte of it.
    virtual textio::Text BoxText(Control box) const = 0;
    // Fills it as long work on the window's thread, named by `label`; a cancel (OperationCancelled) leaves
    // the box as it was.
    virtual void SetBoxText(Control box, const textio::Text& text, std::string_view label) = 0;

    // A row of the merge list: the name shown, and the full path it stands for.
    virtual void AddListRow(std::string_view name, std::string_view path) = 0;
    virtual void ClearList() = 0;

    // A modal box owned by the window; returns the button pressed. May be called from long work's thread:
    // it is shown on the window's thread while that work waits.
    virtual Answer ShowMessageBox(std::string_view text, std::string_view title, BoxKind kind) = 0;
    // Runs the dialog; the chosen paths (one unless OpenMany), none when the user cancelled.
    virtual std::vector<std::string> Execute(const FileDialogSettings& dialog) = 0;

    // Runs `work` off the window's thread while the window takes no input; after half a second a progress
    // window named by `label` offers 取消. Rethrows what the work threw (OperationCancelled after 取消 or a
    // close of the window).
    virtual void RunLongWork(std::string_view label, const Work& work) = 0;

    // Opens an address with the system's default handler; a failure is not reported.
    virtual void OpenLink(std::string_view address) = 0;
    virtual void ShowHandCursor(Control control) = 0;
};

} // namespace brasvel::app
