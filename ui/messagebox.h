#pragma once
// Notices, the one question and the error box, shaped like the platform's message box.

#include <QString>

#include <functional>

class QWidget;

namespace brasvel::ui
{

enum MessageBoxFlags : unsigned {
    MB_OK = 0x00,
    MB_YESNO = 0x04,
    MB_ICONERROR = 0x10,
    MB_ICONWARNING = 0x30,
};

enum MessageBoxResult : int {
    IDOK = 1,
    IDYES = 6,
    IDNO = 7,
};

struct MessageBoxRequest {
    QWidget* owner;
    QString text;
    QString title;
    unsigned flags;
};

// Shows a modal box owned by `owner` and returns the button pressed.
int MessageBox(QWidget* owner, const QString& text, const QString& title, unsigned flags);

// Tests answer boxes here instead of on screen; an empty responder restores the real boxes.
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxResponder(MessageBoxResponder responder);

} // namespace brasvel::ui
