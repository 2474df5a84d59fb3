#pragma once

#include <QAbstractSpinBox>

// A spin edit without bounds whose value is the integer its text holds, or 0 when the text holds none
// (empty, or not an integer). The arrows step the value by 1.
class TSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    qint64 Value() const;
    void SetValue(qint64 value);

    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    StepEnabled stepEnabled() const override;
};
