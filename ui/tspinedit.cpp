/*
 * A spin box whose text is its only state: Value parses that text as decimal, and each step
 * rewrites it.
 */
#include "ui/tspinedit.h"

#include <QLineEdit>

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    lineEdit()->setText(QStringLiteral("0"));
}

qint64 TSpinEdit::Value() const
{
    bool ok = false;
    const qint64 value = text().trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

void TSpinEdit::SetValue(qint64 value)
{
    lineEdit()->setText(QString::number(value));
}

// Steps from the parsed value, so text that holds no integer steps from 0; for example "abc"
// stepped up once becomes "1".
void TSpinEdit::stepBy(int steps)
{
    SetValue(Value() + steps);
    selectAll();
}

QValidator::State TSpinEdit::validate(QString&, int&) const
{
    // Any text may be typed; what is no integer counts as 0 when read.
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}
