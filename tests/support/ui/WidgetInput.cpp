/*
 * Sends mouse events straight to a widget and reads what its accessibility interface tells. A drag
 * is one press, a row of moves and one release, all delivered before the call returns.
 */
#include "tests/support/ui/WidgetInput.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace {

void sendMouse(QWidget& widget, QEvent::Type type, QPoint position, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    const QPointF local(position);
    const QPointF global(widget.mapToGlobal(position));
    // The buttons are those held after the event, so a release passes none while press and moves
    // pass the left one.
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

bool WidgetInput::showActive(QWidget& widget)
{
    QWidget* window = widget.window();
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowExposed(window);
}

void WidgetInput::drag(QWidget& widget, QPoint from, QPoint to, int steps, Qt::KeyboardModifiers modifiers)
{
    // Even a count of 0 or less gives one move, which arrives at the end point.
    steps = std::max(1, steps);
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    for (int step = 1; step <= steps; ++step) {
        // Multiplied before dividing, so rounding does not add up: 10 pixels in 4 steps give 3, 5,
        // 8 and 10.
        const QPoint at = from + (to - from) * step / steps;
        sendMouse(widget, QEvent::MouseMove, at, Qt::LeftButton, modifiers);
    }
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
}

QAccessibleInterface* WidgetInput::accessible(QWidget& widget)
{
    return QAccessible::queryAccessibleInterface(&widget);
}

QString WidgetInput::accessibleName(QWidget& widget)
{
    QAccessibleInterface* interface = accessible(widget);
    return interface == nullptr ? QString() : interface->text(QAccessible::Name);
}

QString WidgetInput::accessibleValue(QWidget& widget)
{
    QAccessibleInterface* interface = accessible(widget);
    if (interface == nullptr) {
        return {};
    }
    // A control with a value interface answers with its current value; others fall back to their
    // value text.
    if (QAccessibleValueInterface* value = interface->valueInterface()) {
        return value->currentValue().toString();
    }
    return interface->text(QAccessible::Value);
}
