#pragma once

class QWidget;

// What the desktop's keyboard users expect of the interface's windows: Escape and the close key (Ctrl+W) close a
// secondary window, and a window opens with the keyboard focus on the control a person uses first.
class WindowKeys final {
public:
    WindowKeys() = delete;

    // Escape (when no control in the window took it) and the close key close the window as its title bar's close
    // button does: a window that may refuse to close still decides.
    static void closeOnStandardKeys(QWidget& window);

    // The first widget within `area` that Tab stops at, in the order of its window's focus chain, among those shown
    // (or to be shown with the window) and enabled; null when there is none.
    static QWidget* firstTabStop(const QWidget& area);
};
