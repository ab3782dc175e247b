#include "app/VisibleWindows.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

// What a later copy of the program and the last window's close ask: which of the program's windows a person has open,
// and which of those they see.
TEST(VisibleWindowsTest, OnlyShownWindowsOfTheWindowManagerCount)
{
    enum class State { hidden, shown, minimised };
    const struct {
        const char* name;
        Qt::WindowFlags flags;
        State state;
        bool open;
        bool seen;
    } cases[] = {
        {"a shown window", Qt::Window, State::shown, true, true},
        {"a shown dialog", Qt::Dialog, State::shown, true, true},
        {"a hidden window", Qt::Window, State::hidden, false, false},
        {"a minimised window", Qt::Window, State::minimised, true, false},
        {"a shown pop-up (the popover, a menu)", Qt::Popup, State::shown, false, false},
        {"a shown tooltip", Qt::ToolTip, State::shown, false, false},
        // The tray icon's own window.
        {"a window that bypasses the window manager", Qt::Window | Qt::BypassWindowManagerHint, State::shown, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<QWidget>(nullptr, c.flags);
        if (c.state == State::shown) {
            window->show();
        } else if (c.state == State::minimised) {
            window->showMinimized();
        }
        EXPECT_EQ(VisibleWindows::isOpen(*window), c.open);
        EXPECT_EQ(VisibleWindows::isSeen(*window), c.seen);
        EXPECT_EQ(VisibleWindows::anySeen({window.get()}), c.seen);
        EXPECT_EQ(VisibleWindows::anyOpen({window.get()}), c.open);
    }
    QWidget parent;
    parent.show();
    QWidget child(&parent);
    child.show();
    EXPECT_FALSE(VisibleWindows::isOpen(child)) << "a widget inside a window is none";
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
