#include "tests/support/timing/ManualClock.h"

#include <algorithm>

namespace {

// Far from the clock's zero, so that code which keeps "long ago" as a time point before now() stays in range.
constexpr std::chrono::hours startTime{24 * 365};
// How often a waiting worker looks at the clock, in real time.
constexpr std::chrono::milliseconds workerPollInterval{1};

} // namespace

class ManualTimer final : public Timer {
public:
    ManualTimer(ManualClock& clock, Timer::Mode mode) : m_clock(&clock), m_mode(mode) {}
    ~ManualTimer() override
    {
        if (m_clock != nullptr) {
            m_clock->cancel(*this);
            std::erase(m_clock->m_timers, this);
        }
    }

    void start(std::chrono::milliseconds interval) override
    {
        m_interval = std::max(interval, std::chrono::milliseconds(0));
        if (m_clock != nullptr) {
            m_clock->cancel(*this);
            m_clock->schedule(*this, m_clock->now() + m_interval);
        }
    }
    void stop() override
    {
        if (m_clock != nullptr) {
            m_clock->cancel(*this);
        }
    }
    bool isActive() const override { return m_active; }
    std::chrono::milliseconds interval() const override { return m_interval; }

    // A clock that goes first leaves its timers inert.
    void detach()
    {
        m_clock = nullptr;
        m_active = false;
    }

    // A repeating timer of interval zero fires once per advance instead of for ever.
    void fire(Clock::TimePoint due)
    {
        if (m_mode == Timer::Mode::repeating) {
            m_clock->schedule(*this, due + std::max(m_interval, std::chrono::milliseconds(1)));
        }
        emit timeout();
    }

private:
    friend class ManualClock;

    ManualClock* m_clock;
    Timer::Mode m_mode;
    std::chrono::milliseconds m_interval{0};
    bool m_active = false;
};

ManualClock::ManualClock() : m_now(TimePoint(startTime).time_since_epoch().count()) {}

ManualClock::~ManualClock()
{
    for (ManualTimer* timer : m_timers) {
        timer->detach();
    }
}

Clock::TimePoint ManualClock::now() const
{
    return TimePoint(TimePoint::duration(m_now.load()));
}

std::unique_ptr<Timer> ManualClock::createTimer(Timer::Mode mode, Qt::TimerType type)
{
    Q_UNUSED(type)
    auto timer = std::make_unique<ManualTimer>(*this, mode);
    m_timers.push_back(timer.get());
    return timer;
}

void ManualClock::singleShot(Milliseconds delay, const QObject* context, std::function<void()> function)
{
    m_pending.push_back({now() + std::max(delay, Milliseconds(0)), m_nextOrder++, nullptr, std::move(function),
                         context != nullptr, context});
}

bool ManualClock::waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                            const std::function<bool()>& predicate) const
{
    while (!predicate()) {
        if (now() >= deadline) {
            return false;
        }
        condition.wait_for(lock, workerPollInterval);
    }
    return true;
}

void ManualClock::advance(Milliseconds duration)
{
    const TimePoint end = now() + std::max(duration, Milliseconds(0));
    for (;;) {
        const auto next = std::min_element(m_pending.begin(), m_pending.end(), &ManualClock::firesBefore);
        if (next == m_pending.end() || next->due > end) {
            break;
        }
        Pending due = std::move(*next);
        m_pending.erase(next);
        setNow(std::max(due.due, now()));
        if (due.timer != nullptr) {
            due.timer->m_active = false;
            due.timer->fire(due.due);
        } else if (!due.hasContext || !due.context.isNull()) {
            due.function();
        }
    }
    setNow(end);
}

void ManualClock::standStill(Milliseconds duration)
{
    setNow(now() + std::max(duration, Milliseconds(0)));
}

std::size_t ManualClock::pendingCount() const
{
    return m_pending.size();
}

std::optional<Clock::TimePoint> ManualClock::nextDue() const
{
    const auto next = std::min_element(m_pending.cbegin(), m_pending.cend(), &ManualClock::firesBefore);
    if (next == m_pending.end()) {
        return std::nullopt;
    }
    return next->due;
}

bool ManualClock::firesBefore(const Pending& a, const Pending& b)
{
    return a.due != b.due ? a.due < b.due : a.order < b.order;
}

void ManualClock::schedule(ManualTimer& timer, TimePoint due)
{
    timer.m_active = true;
    m_pending.push_back({due, m_nextOrder++, &timer, {}, false, {}});
}

void ManualClock::cancel(ManualTimer& timer)
{
    std::erase_if(m_pending, [&timer](const Pending& pending) { return pending.timer == &timer; });
    timer.m_active = false;
}

void ManualClock::setNow(TimePoint time)
{
    m_now.store(time.time_since_epoch().count());
}
