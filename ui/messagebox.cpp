/*
 * Shows a QMessageBox shaped by platform-style flags. When a responder is set, the responder
 * answers the request instead and nothing appears on screen. The responder lives in a
 * function-local static that every call shares.
 */
#include "ui/messagebox.h"

#include <QMessageBox>

namespace brasvel::ui
{
namespace
{

MessageBoxResponder& Responder()
{
    static MessageBoxResponder responder;
    return responder;
}

} // namespace

void SetMessageBoxResponder(MessageBoxResponder responder)
{
    Responder() = std::move(responder);
}

int MessageBox(QWidget* owner, const QString& text, const QString& title, unsigned flags)
{
    if (Responder())
        return Responder()({owner, text, title, flags});

    QMessageBox box(owner);
    box.setWindowTitle(title);
    box.setText(text);
    // The low nibble picks the buttons and the high nibble the icon. For example, MB_OK |
    // MB_ICONERROR is 0x10, which gives Critical with a single OK button.
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    if ((flags & 0x0F) == MB_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}

} // namespace brasvel::ui
