/*
 * Reads the boot-time clock and builds waits on it, leaving timers and single shots to the
 * SystemClock member.
 */
#include "platform/BootTimeClock.h"

#include <algorithm>
#include <ctime>

Clock::TimePoint BootTimeClock::now() const
{
    timespec time{};
    ::clock_gettime(CLOCK_BOOTTIME, &time);
    // The type is steady_clock's but the count is not: never mix these time points with ones read
    // from steady_clock.
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds(time.tv_sec) +
                                                                     std::chrono::nanoseconds(time.tv_nsec)));
}

std::unique_ptr<Timer> BootTimeClock::createTimer(Timer::Mode mode, Qt::TimerType type)
{
    return m_timers.createTimer(mode, type);
}

void BootTimeClock::singleShot(Milliseconds delay, const QObject* context, std::function<void()> function)
{
    m_timers.singleShot(delay, context, std::move(function));
}

bool BootTimeClock::waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                              TimePoint deadline, const std::function<bool()>& predicate) const
{
    // The condition variable waits on the monotonic clock, which stops during sleep: wait in bounded steps and ask
    // this clock again after each.
    for (;;) {
        // Tested before the deadline, so a predicate that holds gives true even when time has run
        // out.
        if (predicate()) {
            return true;
        }
        const TimePoint current = now();
        if (current >= deadline) {
            return false;
        }
        const auto step = std::min<TimePoint::duration>(deadline - current, maximumWaitStep);
        // Releases the lock while waiting and holds it again on return, as the predicate needs.
        // Why it woke does not matter, since the loop tests both conditions again.
        condition.wait_for(lock, step);
    }
}
