#pragma once

#include <memory>

class LumidockWindowController;

// Why the popover closed: the user dismissed it (by a press elsewhere: one that the window under it may hear next), or
// it became the main window.
enum class PopoverCloseReason { standard, pressElsewhere, detachToWindow };

// What the popover asks of the application about the main window: the application makes the window, keeps it
// while it is open, and hears when the popover has closed. The popover holds its coordinator weakly (the coordinator
// outlives every popover it makes).
class LumidockWindowCoordinator {
public:
    LumidockWindowCoordinator() = default;
    LumidockWindowCoordinator(const LumidockWindowCoordinator&) = delete;
    LumidockWindowCoordinator& operator=(const LumidockWindowCoordinator&) = delete;
    virtual ~LumidockWindowCoordinator() = default;

    // A new main window, its list showing the lights; null when none can be made. The caller owns it.
    virtual std::unique_ptr<LumidockWindowController> makeMainWindowController() = 0;
    // The main window that now shows the detached popover's content; the coordinator keeps it until it closes.
    virtual void mainWindowControllerDidOpen(std::unique_ptr<LumidockWindowController> controller) = 0;
    // The popover has closed, for the reason.
    virtual void popoverDidClose(PopoverCloseReason reason) = 0;
};
