/*
 * Decides from a widget's type, visibility and window flags whether it counts as an open window,
 * and closes such windows one at a time. isOpen() is the base test: isSeen() narrows it, the two
 * list checks apply one or the other, and closeAll() uses it both to pick a window and to learn
 * whether its close was accepted. Nothing is stored, so each answer reflects the widgets at the
 * moment of the call.
 */
#include "app/VisibleWindows.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>

bool VisibleWindows::isOpen(const QWidget& window)
{
    if (!window.isWindow() || !window.isVisible() || window.windowFlags().testFlag(Qt::BypassWindowManagerHint)) {
        return false;
    }
    switch (window.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

bool VisibleWindows::isSeen(const QWidget& window)
{
    return isOpen(window) && !window.isMinimized();
}

bool VisibleWindows::anyOpen(const QList<QWidget*>& windows)
{
    // An empty list gives false; the pointers are dereferenced unchecked, so the list must hold no
    // null.
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* window) { return isOpen(*window); });
}

bool VisibleWindows::anySeen(const QList<QWidget*>& windows)
{
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* window) { return isSeen(*window); });
}

bool VisibleWindows::closeAll()
{
    // Each pass either hides or destroys one open window or returns.
    for (;;) {
        // Asked afresh after each close: a window's close may close, open or destroy others.
        QWidget* next = QApplication::activeModalWidget();
        // The active modal widget may fail isOpen(), so the top-level widgets are then searched
        // instead.
        if (next == nullptr || !isOpen(*next)) {
            const QWidgetList windows = QApplication::topLevelWidgets();
            const auto open =
                std::find_if(windows.cbegin(), windows.cend(), [](const QWidget* window) { return isOpen(*window); });
            next = open != windows.cend() ? *open : nullptr;
        }
        if (next == nullptr) {
            return true;
        }
        // close() can delete the widget, as with Qt::WA_DeleteOnClose; the QPointer then turns
        // null instead of dangling.
        const QPointer<QWidget> window(next);
        window->close();
        // A window that agreed is hidden (or gone); one still open kept itself open.
        if (window != nullptr && isOpen(*window)) {
            return false;
        }
    }
}
