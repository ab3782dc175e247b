#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

#include <chrono>

// Calls a D-Bus method and waits for its answer in an event loop of its own, never longer than the limit. A blocking
// call that also runs the event loop (QDBus::BlockWithGui) can miss an answer that reaches QtDBus's own thread just
// before its loop starts listening, and then waits without end, past its timeout; this wait always ends. Without an
// answer in time the result is an error reply that says which call went unanswered.
QDBusMessage callWithEventLoop(const QDBusConnection& bus, const QDBusMessage& message,
                               std::chrono::milliseconds limit);
