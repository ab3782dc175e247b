#include "ui/kit/ScreenFit.h"

#include "ui/kit/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

ScreenFit::ScreenFit(QWidget& window) : QObject(&window), m_window(window)
{
    window.installEventFilter(this);
}

void ScreenFit::keepInside(QWidget& window)
{
    new ScreenFit(window);
}

void ScreenFit::fit(QWidget& window, const QRect& area)
{
    if (area.isEmpty()) {
        return;
    }
    const QMargins margins = frameMargins(window);
    const QRect outer = window.geometry().marginsAdded(margins);
    QRect frame(QPoint(), outer.size().boundedTo(area.size()));
    frame.moveCenter(outer.center());
    frame = WindowPlacement::fitted(frame, area);
    if (frame == outer) {
        return;
    }
    window.resize(frame.marginsRemoved(margins).size());
    // Placed by the corner of its frame, as a top-level widget's position is.
    window.move(frame.topLeft());
}

QRect ScreenFit::availableArea(const QWidget& window, const QRect& frame)
{
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr) {
        screen = window.screen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QMargins ScreenFit::frameMargins(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect content = window.geometry();
    return QMargins(content.left() - frame.left(), content.top() - frame.top(), frame.right() - content.right(),
                    frame.bottom() - content.bottom());
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window) {
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Show && !m_shown) {
        // Sent before the window is mapped: the window manager gets the fitted size and place.
        m_shown = true;
        fitOnScreen();
    } else if (m_shown && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
               !frameMargins(m_window).isNull()) {
        // Framed: the title bar now counts, which the first fit could not know.
        fitOnScreen();
        m_window.removeEventFilter(this);
        deleteLater(); // not a window: this watcher, whose work is done
    }
    return QObject::eventFilter(watched, event);
}

void ScreenFit::fitOnScreen()
{
    const QRect frame = m_window.geometry().marginsAdded(frameMargins(m_window));
    fit(m_window, availableArea(m_window, frame));
}
