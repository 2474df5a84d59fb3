/*
 * Turns the toggled signal into Click, which is emitted only when the button becomes checked.
 */
#include "ui/tradiobutton.h"

TRadioButton::TRadioButton(QWidget* parent) : QRadioButton(parent)
{
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked)
            emit Click();
    });
}
