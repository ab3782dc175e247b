#include "ui/kit/HandledInput.h"

#include <QCoreApplication>
#include <QInputEvent>

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        // Hover, enter and leave events are input events too, but Qt also makes them by itself when a widget shows
        // or moves under the pointer, with its own record of the modifiers.
        return false;
    }
}

// What the event loop runs that no input caused. What an input's handling sends on its way (a window shown, a paint)
// comes within the handling and leaves it as it is.
bool isOtherWork(QEvent::Type type)
{
    return type == QEvent::Timer || type == QEvent::SockAct || type == QEvent::SockClose || type == QEvent::MetaCall;
}

} // namespace

HandledInput::HandledInput(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

HandledInput::~HandledInput()
{
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

bool HandledInput::eventFilter(QObject*, QEvent* event)
{
    if (isInput(event->type())) {
        m_handling = static_cast<const QInputEvent*>(event)->modifiers();
    } else if (isOtherWork(event->type())) {
        m_handling.reset();
    }
    return false;
}
