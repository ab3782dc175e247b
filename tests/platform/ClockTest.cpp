/*
 * Tests a clock that moves only by hand and one that runs on the Qt event loop. In the fixture's
 * tests, callbacks of timers and single shots append a name and the elapsed milliseconds to a
 * shared list, which is compared with the expected firings after the clock is advanced. These
 * results do not depend on real time. Further tests cover a timer that outlives its clock and
 * worker threads that wait on the manual clock while the test thread moves it. The event loop test
 * runs in real time, so it waits for conditions and checks no exact times.
 */
#include "platform/SystemClock.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"

#include <gtest/gtest.h>

#include <ostream>
#include <thread>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// What fired, and the clock's time when it did, in milliseconds since the test began.
struct Firing {
    QString name;
    qint64 at = 0;
    bool operator==(const Firing&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the type
// it prints.
void PrintTo(const Firing& firing, std::ostream* out)
{
    *out << firing.name.toStdString() << "@" << firing.at;
}

class ManualClockTest : public ::testing::Test {
protected:
    // Reads the clock inside the callback, so the recorded time is the due time only if the clock
    // stops at each due time on its way through an advance.
    void record(const QString& name)
    {
        m_fired.push_back(
            {name, std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now() - m_start).count()});
    }

    // A timer whose firings are recorded under the name.
    std::unique_ptr<Timer> recordingTimer(Timer::Mode mode, const QString& name)
    {
        std::unique_ptr<Timer> timer = m_clock.createTimer(mode);
        QObject::connect(timer.get(), &Timer::timeout, [this, name] { record(name); });
        return timer;
    }

    ManualClock m_clock;
    // Initialised from the clock, so it must be declared after it.
    const Clock::TimePoint m_start = m_clock.now();
    std::vector<Firing> m_fired;
};

TEST_F(ManualClockTest, TimeMovesOnlyWhenAdvanced)
{
    bool fired = false;
    // Even a delay of zero waits for an advance; the call itself never runs the callback.
    m_clock.singleShot(0ms, nullptr, [&] { fired = true; });
    EXPECT_EQ(m_clock.now(), m_start);
    EXPECT_FALSE(fired);
    m_clock.advance(0ms);
    EXPECT_TRUE(fired);
    m_clock.advance(1500ms);
    EXPECT_EQ(m_clock.now() - m_start, 1500ms);
}

// A loop that stands still: time passes and nothing fires; what fell due meanwhile fires at the next advance, at
// the time it is late to.
TEST_F(ManualClockTest, StandingStillFiresNothingUntilTheNextAdvance)
{
    const std::unique_ptr<Timer> beat = recordingTimer(Timer::Mode::repeating, QStringLiteral("beat"));
    beat->start(500ms);
    m_clock.standStill(1200ms);
    EXPECT_EQ(m_clock.now() - m_start, 1200ms);
    EXPECT_TRUE(m_fired.empty());
    // An advance by zero is enough to deliver what is overdue. How often the timer fires for the
    // two periods it missed is left open.
    m_clock.advance(0ms);
    EXPECT_FALSE(m_fired.empty());
    EXPECT_EQ(m_clock.now() - m_start, 1200ms);
}

TEST_F(ManualClockTest, AdvanceFiresWhatFallsDueInOrderOfDueTime)
{
    const std::unique_ptr<Timer> repeating = recordingTimer(Timer::Mode::repeating, QStringLiteral("repeating"));
    const std::unique_ptr<Timer> once = recordingTimer(Timer::Mode::singleShot, QStringLiteral("once"));

    repeating->start(40ms);
    once->start(100ms);
    m_clock.singleShot(30ms, nullptr, [this] {
        record(QStringLiteral("shot"));
        // Started inside the span: fires at its own due time, between the others.
        m_clock.singleShot(25ms, nullptr, [this] { record(QStringLiteral("nested")); });
    });
    // Equal due times fire in the order they were started: this one before the repeating timer's second round.
    m_clock.singleShot(80ms, nullptr, [this] { record(QStringLiteral("late shot")); });
    // Due after the end of the advance, so it must be missing from the expected list.
    m_clock.singleShot(300ms, nullptr, [this] { record(QStringLiteral("beyond")); });

    m_clock.advance(120ms);

    // The nested shot starts at 30 and runs 25, hence 55. A timer due exactly at the end of the
    // span, here 120, still fires.
    const std::vector<Firing> expected{
        {QStringLiteral("shot"), 30},       {QStringLiteral("repeating"), 40}, {QStringLiteral("nested"), 55},
        {QStringLiteral("late shot"), 80},  {QStringLiteral("repeating"), 80}, {QStringLiteral("once"), 100},
        {QStringLiteral("repeating"), 120},
    };
    EXPECT_EQ(m_fired, expected);
    EXPECT_TRUE(repeating->isActive());
    EXPECT_FALSE(once->isActive());
    EXPECT_EQ(m_clock.now() - m_start, 120ms);
}

TEST_F(ManualClockTest, StoppedRestartedAndDestroyedTimers)
{
    const std::unique_ptr<Timer> stopped = recordingTimer(Timer::Mode::singleShot, QStringLiteral("stopped"));
    const std::unique_ptr<Timer> restarted = recordingTimer(Timer::Mode::singleShot, QStringLiteral("restarted"));
    std::unique_ptr<Timer> destroyed = recordingTimer(Timer::Mode::repeating, QStringLiteral("destroyed"));

    stopped->start(10ms);
    restarted->start(10ms);
    destroyed->start(10ms);
    m_clock.advance(5ms);
    stopped->stop();
    restarted->start(10ms);
    destroyed.reset();
    EXPECT_FALSE(stopped->isActive());
    m_clock.advance(20ms);

    // Restarting at 5 discards the old due time of 10 and counts the full interval again, which
    // gives 15.
    EXPECT_EQ(m_fired, (std::vector<Firing>{{QStringLiteral("restarted"), 15}}));
    EXPECT_EQ(restarted->interval(), 10ms);
    EXPECT_EQ(m_clock.pendingCount(), 0U);
}

TEST_F(ManualClockTest, SingleShotSkipsADeadContext)
{
    auto context = std::make_unique<QObject>();
    const QObject alive;
    m_clock.singleShot(10ms, context.get(), [this] { record(QStringLiteral("dead")); });
    m_clock.singleShot(10ms, &alive, [this] { record(QStringLiteral("alive")); });
    // Destroyed before the due time, so its callback must be dropped while the one with a living
    // context still runs.
    context.reset();
    m_clock.advance(10ms);
    EXPECT_EQ(m_fired, (std::vector<Firing>{{QStringLiteral("alive"), 10}}));
}

// Calls on such a timer must not reach into the destroyed clock; starting it again has no effect
// that needs undoing.
TEST(ManualClockLifetimeTest, TimersOutlivingTheirClockAreInert)
{
    auto clock = std::make_unique<ManualClock>();
    const std::unique_ptr<Timer> timer = clock->createTimer(Timer::Mode::singleShot);
    timer->start(10ms);
    clock.reset();
    EXPECT_FALSE(timer->isActive());
    timer->start(10ms);
    timer->stop();
}

TEST(ManualClockWorkerTest, AWorkerWaitsUntilTheTestAdvancesPastItsDeadline)
{
    ManualClock clock;
    std::mutex mutex;
    std::condition_variable condition;
    bool replied = false;
    // The deadline is taken before the worker starts, as the connection takes it before it writes a request.
    const auto wait = [&](Clock::TimePoint deadline, bool* result) {
        std::unique_lock lock(mutex);
        *result = clock.waitUntil(condition, lock, deadline, [&replied] { return replied; });
    };

    // Starts as the opposite of the expected result, so a false can only have come from the
    // worker.
    bool timedOutResult = true;
    std::thread timedOut(wait, clock.now() + 5s, &timedOutResult);
    clock.advance(4999ms);
    // Lands exactly on the deadline, which already counts as passed. If the worker has not begun
    // to wait by now, it finds the deadline behind it, so the order of the threads does not
    // matter.
    clock.advance(1ms);
    timedOut.join();
    EXPECT_FALSE(timedOutResult);

    bool answeredResult = false;
    std::thread answered(wait, clock.now() + 5s, &answeredResult);
    {
        // Setting the flag under the mutex keeps the change from falling between the worker's
        // check of the predicate and its sleep, where the notification would be lost.
        const std::lock_guard lock(mutex);
        replied = true;
    }
    condition.notify_all();
    answered.join();
    EXPECT_TRUE(answeredResult);
}

TEST(SystemClockTest, TimersAndSingleShotsRunOnTheEventLoop)
{
    SystemClock clock;
    const Clock::TimePoint start = clock.now();
    int ticks = 0;
    bool shot = false;
    bool deadShot = false;
    const std::unique_ptr<Timer> timer = clock.createTimer(Timer::Mode::repeating, Qt::PreciseTimer);
    QObject::connect(timer.get(), &Timer::timeout, [&ticks] { ++ticks; });
    timer->start(1ms);
    clock.singleShot(5ms, nullptr, [&shot] { shot = true; });
    {
        // The context dies before the event loop next runs, so even a shot with no delay must not
        // fire.
        const QObject context;
        clock.singleShot(0ms, &context, [&deadShot] { deadShot = true; });
    }
    ASSERT_TRUE(waitUntil([&] { return shot && ticks >= 3; }));
    EXPECT_FALSE(deadShot);
    EXPECT_GT(clock.now(), start);
    timer->stop();
    EXPECT_FALSE(timer->isActive());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
