#pragma once

#include "platform/Clock.h"

// Real monotonic time and Qt's timers: the clock of the program.
class SystemClock final : public Clock {
public:
    TimePoint now() const override;
    std::unique_ptr<Timer> createTimer(Timer::Mode mode, Qt::TimerType type) override;
    void singleShot(Milliseconds delay, const QObject* context, std::function<void()> function) override;
    bool waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& predicate) const override;
};
