#pragma once

#include <QList>

class QWidget;

// Which of the program's top-level widgets are windows of the desktop a person has open: shown, and a window the
// window manager keeps (a normal window, a dialog, a tool window). Pop-ups (the popover, menus, tooltips) and the tray
// icon's own window, which bypasses the window manager, are none. A minimised window is open but not seen.
class VisibleWindows final {
public:
    VisibleWindows() = delete;

    static bool isOpen(const QWidget& window);
    static bool isSeen(const QWidget& window);

    static bool anyOpen(const QList<QWidget*>& windows);
    static bool anySeen(const QList<QWidget*>& windows);

    // Asks each of the program's open windows to close, as its title bar's close button asks: the modal ones first,
    // the front one first, as nothing under a modal window may go before it. False when one refuses (a question
    // answered Cancel): it stays open, and so do those not asked yet.
    static bool closeAll();
};
