/*
 * Supplies monotonic time from the steady clock and timers backed by QTimer, with durations
 * clamped to the range it can count. Timers from createTimer relay the timeout of a QTimer they
 * own, while singleShot hands its function straight to Qt.
 */
#include "platform/SystemClock.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// QTimer counts in int milliseconds; longer waits (about 24 days) are capped, and negative ones run at once.
int timerMilliseconds(Clock::Milliseconds duration)
{
    return static_cast<int>(std::clamp<Clock::Milliseconds::rep>(duration.count(), 0, std::numeric_limits<int>::max()));
}

class SystemTimer final : public Timer {
public:
    SystemTimer(Timer::Mode mode, Qt::TimerType type)
    {
        m_timer.setSingleShot(mode == Timer::Mode::singleShot);
        m_timer.setTimerType(type);
        QObject::connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
    }

    void start(std::chrono::milliseconds interval) override
    {
        // The interval is kept uncapped for interval(): 30 days stay 2,592,000,000 ms here, while
        // QTimer is started with 2,147,483,647.
        m_interval = std::max(interval, std::chrono::milliseconds(0));
        m_timer.start(timerMilliseconds(m_interval));
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    std::chrono::milliseconds interval() const override { return m_interval; }

private:
    // As a member it is destroyed before the QObject base deletes its children, so having this
    // object as parent does not free it twice.
    QTimer m_timer{this};
    std::chrono::milliseconds m_interval{0};
};

} // namespace

Clock::TimePoint SystemClock::now() const
{
    return std::chrono::steady_clock::now();
}

std::unique_ptr<Timer> SystemClock::createTimer(Timer::Mode mode, Qt::TimerType type)
{
    return std::make_unique<SystemTimer>(mode, type);
}

void SystemClock::singleShot(Milliseconds delay, const QObject* context, std::function<void()> function)
{
    QTimer::singleShot(timerMilliseconds(delay), context, std::move(function));
}

bool SystemClock::waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                            const std::function<bool()>& predicate) const
{
    // The lock must be held on entry; false means the deadline passed with the predicate still
    // unmet.
    return condition.wait_until(lock, deadline, predicate);
}
