#include "ui/progress/ProgressOverlayBackgroundView.h"

#include <QMouseEvent>
#include <QWheelEvent>

ProgressOverlayBackgroundView::ProgressOverlayBackgroundView(QWidget* parent) : QWidget(parent) {}

ProgressOverlayBackgroundView::~ProgressOverlayBackgroundView() = default;

// Accepting keeps the events from travelling on to the covered controls' parents; the covered controls themselves
// never see them, since the overlay lies on top.
void ProgressOverlayBackgroundView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ProgressOverlayBackgroundView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void ProgressOverlayBackgroundView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void ProgressOverlayBackgroundView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void ProgressOverlayBackgroundView::wheelEvent(QWheelEvent* event)
{
    event->accept();
}
