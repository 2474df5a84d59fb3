#pragma once

#include <QRadioButton>

// A radio button whose Click fires only when it becomes checked: not when it is created checked, and not
// when the user clicks the button that is checked already.
class TRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit TRadioButton(QWidget* parent = nullptr);

signals:
    void Click();
};
