#include "ui/devicelist/PopoverWindow.h"

#include "ui/kit/AccessibleWindow.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QMouseEvent>

PopoverWindow::PopoverWindow(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setFrameShape(QFrame::StyledPanel);
    setWindowTitle(QCoreApplication::applicationName());
    AccessibleWindow::declare(*this);
}

PopoverWindow::~PopoverWindow() = default;

void PopoverWindow::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // A spontaneous hide is the window system minimising or moving the window, not a close.
    if (!event->spontaneous()) {
        emit closed();
    }
}

void PopoverWindow::mousePressEvent(QMouseEvent* event)
{
    // Qt hands a popup every press while it shows, and closes it on one outside it.
    m_closingPress.reset();
    if (!rect().contains(event->position().toPoint())) {
        m_closingPress = Press{event->button(), event->globalPosition().toPoint()};
    }
    QFrame::mousePressEvent(event);
}
