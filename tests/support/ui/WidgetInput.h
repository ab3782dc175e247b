#pragma once

#include <QPoint>
#include <QString>

class QAccessibleInterface;
class QWidget;

// Input and inspection for widget tests on the offscreen platform, beside QTest's clicks and keys.
class WidgetInput final {
public:
    WidgetInput() = delete;

    // Shows the widget's window, makes it active and waits until it is exposed; false when it never is.
    static bool showActive(QWidget& widget);

    // Presses the left button at `from`, moves in `steps` even steps to `to` and releases there, as a drag by hand
    // does (QTest's mouseMove sends no button state with the move), each event with the keys held.
    static void drag(QWidget& widget, QPoint from, QPoint to, int steps = 8,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The accessibility interface of the widget (never null for a widget; Qt makes a generic one).
    static QAccessibleInterface* accessible(QWidget& widget);
    static QString accessibleName(QWidget& widget);
    static QString accessibleValue(QWidget& widget);
};
