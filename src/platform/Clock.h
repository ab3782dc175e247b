#pragma once

#include "platform/Timer.h"

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

// The one source of time for everything a test must cross (retries, timeouts, back-off, debounce, polls). The
// program runs on a SystemClock; tests hand a ManualClock to what they build and move its time themselves. A clock
// outlives the timers it made.
class Clock {
public:
    using Milliseconds = std::chrono::milliseconds;
    // Monotonic: only differences between time points mean something.
    using TimePoint = std::chrono::steady_clock::time_point;

    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock() = default;

    // Any thread.
    virtual TimePoint now() const = 0;

    // A stopped timer; the timer type is a hint (a coarse timer may fire a little late).
    virtual std::unique_ptr<Timer> createTimer(Timer::Mode mode, Qt::TimerType type = Qt::CoarseTimer) = 0;

    // Runs the function once on the context's thread after the delay, unless the context dies first. Without a
    // context it runs on the calling thread, which needs an event loop.
    virtual void singleShot(Milliseconds delay, const QObject* context, std::function<void()> function) = 0;

    // For worker threads: waits on the condition (its mutex held by the lock) until the predicate holds or the
    // clock reaches the deadline. True when the predicate holds.
    virtual bool waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                           const std::function<bool()>& predicate) const = 0;
};
