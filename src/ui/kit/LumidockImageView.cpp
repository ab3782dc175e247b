/*
 * A left press first offers the drag to the window system, and only when that is refused does
 * m_drag record a starting point. The move and release handlers act on that record; while it is
 * empty, this view moves nothing and they pass their events on to QLabel.
 */
#include "ui/kit/LumidockImageView.h"

#include <QMouseEvent>
#include <QWindow>

LumidockImageView::LumidockImageView(QWidget* parent) : QLabel(parent) {}

LumidockImageView::~LumidockImageView() = default;

void LumidockImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    event->accept();
    m_drag.reset();
    QWindow* handle = window()->windowHandle();
    // A system move keeps the window manager's snapping and works where a window cannot place itself (Wayland).
    if (handle != nullptr && handle->startSystemMove()) {
        return;
    }
    m_drag = Drag{window()->pos(), event->globalPosition().toPoint()};
}

void LumidockImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag || !event->buttons().testFlag(Qt::LeftButton)) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    event->accept();
    // Measured from the press, not from the last event: a window at (100, 50) pressed at (300,
    // 200) goes to (110, 45) when the pointer reaches (310, 195).
    window()->move(m_drag->windowPosition + event->globalPosition().toPoint() - m_drag->pressPosition);
}

void LumidockImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_drag) {
        event->accept();
        m_drag.reset();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}
