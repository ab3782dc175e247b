#pragma once

#include "platform/SystemClock.h"

// Time that keeps running while the computer sleeps (CLOCK_BOOTTIME), for waits whose meaning is "this much of the
// user's time has passed", such as the analytics heartbeat: a monotonic clock stands still during sleep, so a wait on
// it would stretch by the length of every sleep. Waits look at the clock at least every maximumWaitStep, so one that
// falls due during a sleep ends soon after the computer wakes. Timers and single shots are Qt's, as SystemClock's.
class BootTimeClock final : public Clock {
public:
    static constexpr std::chrono::seconds maximumWaitStep{10};

    TimePoint now() const override;
    std::unique_ptr<Timer> createTimer(Timer::Mode mode, Qt::TimerType type) override;
    void singleShot(Milliseconds delay, const QObject* context, std::function<void()> function) override;
    bool waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& predicate) const override;

private:
    SystemClock m_timers;
};
