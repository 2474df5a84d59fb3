/*
 * Installs itself as the application's event filter when built and removes itself when destroyed,
 * sending each event out through Message.
 */
#include "ui/tapplicationevents.h"

#include <QCoreApplication>

TApplicationEvents::TApplicationEvents(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

TApplicationEvents::~TApplicationEvents()
{
    // The application object may already be gone when this is destroyed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TApplicationEvents::eventFilter(QObject* watched, QEvent* event)
{
    bool handled = false;
    emit Message(watched, event, handled);
    return handled;
}
