#pragma once

#include <QObject>

// Sees every event of the application before its ordinary handling, as the window's message hook.
class TApplicationEvents : public QObject
{
    Q_OBJECT
public:
    explicit TApplicationEvents(QObject* parent = nullptr);
    ~TApplicationEvents() override;

signals:
    // Set `handled` to end the event's handling here.
    void Message(QObject* receiver, QEvent* event, bool& handled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
