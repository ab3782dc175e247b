#pragma once

class QWidget;

// The interface's own top-level windows (the main window, the popover) are plain widgets, which assistive tools
// would take for a filler in no window. Declared here, each is presented as the application window it is, with its
// title as name, so that a screen reader announces it and its contents as a window of the application.
class AccessibleWindow final {
public:
    AccessibleWindow() = delete;

    // Before anything asks for the widget's accessible object (right after making it): that object is made once.
    static void declare(QWidget& window);
    static bool isDeclared(const QWidget& window);
};
