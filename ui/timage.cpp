/*
 * A label with mouse tracking on, so moves arrive without a button held; a left release inside it
 * emits Click.
 */
#include "ui/timage.h"

#include <QMouseEvent>

TImage::TImage(QWidget* parent) : QLabel(parent)
{
    setMouseTracking(true);
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
    event->accept();
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove();
    event->accept();
}
