#pragma once

#include <functional>

class QAccessibleEvent;

// The interface tells assistive tools of its changes (a slider's new value) through here: Qt's accessibility update,
// and a listener where one is installed. Qt passes an update on only while an assistive tool is connected, which
// never happens on the offscreen platform of the widget tests; a test's listener hears every update all the same.
// Main thread only.
class AccessibleEvents final {
public:
    AccessibleEvents() = delete;

    using Listener = std::function<void(QAccessibleEvent& event)>;

    static void update(QAccessibleEvent& event);
    // Installs the listener (none: removes it) and returns the one it replaces.
    static Listener setListener(Listener listener);
};
