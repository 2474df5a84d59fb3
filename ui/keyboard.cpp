/*
 * Adds keyboard behaviour to Qt widgets. One event filter, parented to the window, is installed on
 * the push buttons that exist at call time and turns a Return or keypad Enter press into a click.
 * FocusAndSelectAll focuses an edit and selects its text when it is a line edit or spin box.
 */
#include "ui/keyboard.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace brasvel::ui
{
namespace
{

class EnterPressesButton : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, which is masked off so that it still counts as
        // plain; Shift or Ctrl with Enter reaches the button unchanged.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!enter || !plain || !button || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
};

} // namespace

void PressButtonsOnEnter(QWidget* window)
{
    auto* filter = new EnterPressesButton(window);
    for (QPushButton* button : window->findChildren<QPushButton*>())
        button->installEventFilter(filter);
}

void FocusAndSelectAll(QWidget* edit)
{
    edit->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit))
        spin->selectAll();
}

} // namespace brasvel::ui
