#include "ui/devicelist/VerticalOnlyScrollView.h"

#include <QCoreApplication>
#include <QWheelEvent>

VerticalOnlyScrollView::VerticalOnlyScrollView(QWidget* parent) : QScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The rows' controls take the keyboard, and the view scrolls to the one that has it; the view itself is no stop.
    setFocusPolicy(Qt::NoFocus);
}

VerticalOnlyScrollView::~VerticalOnlyScrollView() = default;

void VerticalOnlyScrollView::wheelEvent(QWheelEvent* event)
{
    QScrollArea::wheelEvent(event);
    const bool sideways = event->angleDelta().x() != 0 || event->pixelDelta().x() != 0;
    // An event the view ignored travels on to the enclosing views by itself.
    if (!sideways || !event->isAccepted() || parentWidget() == nullptr) {
        return;
    }
    QWheelEvent copy(parentWidget()->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                     event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                     event->inverted(), event->source());
    QCoreApplication::sendEvent(parentWidget(), &copy);
}
