#pragma once

#include "platform/Clock.h"

#include <QPointer>

#include <atomic>
#include <optional>
#include <vector>

class ManualTimer;

// A clock whose time moves only when the test advances it. Advancing fires what falls due within the span, in order
// of due time (in order of starting for equal times), with now() reading each one's due time while it runs; a timer
// or single shot that a callback starts within the span fires too. The test's thread owns the clock; worker threads
// may read now() and wait on it.
class ManualClock final : public Clock {
public:
    ManualClock();
    ~ManualClock() override;

    TimePoint now() const override;
    std::unique_ptr<Timer> createTimer(Timer::Mode mode, Qt::TimerType type = Qt::CoarseTimer) override;
    void singleShot(Milliseconds delay, const QObject* context, std::function<void()> function) override;
    // The worker looks at the clock about every millisecond of real time rather than being woken by advance(): it
    // never depends on the test's thread to make progress, so the test may wait for it (or join it) while the
    // worker waits for its deadline.
    bool waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& predicate) const override;

    // Moves time forward by the duration (zero fires what is due now).
    void advance(Milliseconds duration);
    // Moves time forward by the duration and fires nothing, as it passes for a main loop that stands still: what fell
    // due meanwhile fires at the next advance().
    void standStill(Milliseconds duration);
    // Timers and single shots waiting to fire.
    std::size_t pendingCount() const;
    // When the earliest of them falls due; none when nothing waits.
    std::optional<TimePoint> nextDue() const;

private:
    friend class ManualTimer;

    struct Pending {
        TimePoint due;
        quint64 order = 0;
        // Exactly one of the two.
        ManualTimer* timer = nullptr;
        std::function<void()> function;
        bool hasContext = false;
        QPointer<const QObject> context;
    };

    void schedule(ManualTimer& timer, TimePoint due);
    void cancel(ManualTimer& timer);
    void setNow(TimePoint time);
    // Firing order: by due time, then by order of starting.
    static bool firesBefore(const Pending& a, const Pending& b);

    std::atomic<TimePoint::rep> m_now;
    quint64 m_nextOrder = 0;
    std::vector<Pending> m_pending;
    std::vector<ManualTimer*> m_timers;
};
