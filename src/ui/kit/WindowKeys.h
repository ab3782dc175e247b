#pragma once

#include <functional>

class QWidget;

// What the desktop's keyboard users expect of the interface's windows: Escape and the close key (Ctrl+W) close a
// secondary window, and a window opens with the keyboard focus on the control a person uses first.
class WindowKeys final {
public:
    WindowKeys() = delete;

    // Escape (when no control in the window took it) and the close key close the window as its title bar's close
    // button does: a window that may refuse to close still decides.
    static void closeOnStandardKeys(QWidget& window);
    // The same, but Escape closes the window only while `escapeCloses` answers true as it is pressed (a window whose
    // closing may end the program: Escape, pressed out of habit, never does); otherwise it goes on as an unused key.
    static void closeOnStandardKeys(QWidget& window, std::function<bool()> escapeCloses);
    // The same keys do what a window of steps offers for leaving the step it is in (its Cancel), which may be
    // nothing while a step must not be broken off.
    static void leaveOnStandardKeys(QWidget& window, std::function<void()> leave);

    // The first widget within `area` that Tab stops at, in the order of its window's focus chain, among those shown
    // (or to be shown with the window) and enabled; null when there is none.
    static QWidget* firstTabStop(const QWidget& area);
};
