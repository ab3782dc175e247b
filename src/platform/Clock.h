#pragma once

#include <QObject>

#include <chrono>
#include <functional>

// The one source of time for every timer a test must cross (retries, timeouts, back-off, debounce). The program
// uses real time; tests install a scale so long waits pass in milliseconds without changing behaviour.
class Clock final {
public:
    Clock() = delete;

    using Milliseconds = std::chrono::milliseconds;

    // Real durations are multiplied by this factor before a timer starts (1.0 in the program). The factor must be
    // positive and finite; anything else ends the program.
    static void setScale(double scale);
    static double scale();

    // A duration as the timers see it.
    static Milliseconds scaled(Milliseconds duration);

    // Runs the function once on the context's thread after the (scaled) delay, unless the context dies first.
    // Without a context it runs on the calling thread, which needs an event loop.
    static void singleShot(Milliseconds delay, const QObject* context, std::function<void()> function);

    // Milliseconds of monotonic time since the clock was first used, divided by the scale, so that code measuring
    // elapsed time agrees with scaled timers. It never runs backwards, also when the scale changes.
    static qint64 now();
};
