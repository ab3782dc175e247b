#include "app/VisibleWindows.h"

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
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* window) { return isOpen(*window); });
}

bool VisibleWindows::anySeen(const QList<QWidget*>& windows)
{
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* window) { return isSeen(*window); });
}
