/*
 * Checks how a session's start, heartbeat and end are written to a store, and what the next run
 * over the same file makes of them. A ProgramRun keeps its session manager on its own worker, and
 * its calls return once the worker has done them. Destroying one run and creating another over the
 * same path plays a restart; leaving out end() plays a crash. Timers follow the manual clock,
 * while heartbeats are dated by a separate wall time that the test sets.
 */
#include "telemetry/analytics/SessionManager.h"

#include "telemetry/analytics/SessionEvents.h"
#include "telemetry/analytics/TelemetryStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"
#include "tests/telemetry/analytics/AnalyticsTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

struct Emitted {
    QString name;
    PropertyMap properties;
    std::optional<PropertyValue::Date> timestamp;
};

// One run of the program: a store over the shared file, a session manager on the worker, and the events it emits.
class ProgramRun final {
public:
    ProgramRun(const QString& path, ManualClock& clock, const std::function<PropertyValue::Date()>& wallNow)
        : worker(clock), store(path, 1000), wallClock(wallNow)
    {
        // Built in the body, once the mutex and the list exist, because the callback below uses
        // both. It is made on the worker, where the later calls to it run too.
        manager = onWorker(worker, [this] {
            return std::make_unique<SessionManager>(
                store, worker,
                [this](std::shared_ptr<const Trackable> event) {
                    // The callback copies the event's values out under the lock, as the test
                    // thread reads the list through events().
                    const std::lock_guard lock(mutex);
                    emitted.push_back({event->eventName(), event->properties(), event->timestamp()});
                },
                wallClock);
        });
    }
    ~ProgramRun()
    {
        // The manager goes first and on the worker, while the store it refers to still exists; the
        // worker is then shut down before the members are destroyed. Nothing here ends the
        // session, so a run dropped without end() leaves its open state in the file.
        onWorker(worker, [this] { manager.reset(); });
        worker.shutDown();
    }

    std::vector<Emitted> events()
    {
        const std::lock_guard lock(mutex);
        return emitted;
    }
    void start(PropertyValue::Date launch)
    {
        onWorker(worker, [&] { manager->startSession(launch); });
    }
    void end(PropertyValue::Date end)
    {
        onWorker(worker, [&] { manager->endSession(end, true); });
    }
    std::optional<QString> stored(SessionStateKey key)
    {
        // An empty optional means the key is not stored. If the store returned its other
        // alternative, std::get throws.
        return onWorker(worker, [&] { return std::get<std::optional<QString>>(store.getSessionState(key)); });
    }

    TelemetryWorker worker;
    TelemetryStore store;
    std::function<PropertyValue::Date()> wallClock;
    std::unique_ptr<SessionManager> manager;
    std::mutex mutex;
    std::vector<Emitted> emitted;
};

class SessionManagerTest : public testing::Test {
protected:
    std::unique_ptr<ProgramRun> run()
    {
        // The path is the same each time, so a second run in one test finds what the first left.
        // The lambda refers to the fixture, which must outlive the run.
        return std::make_unique<ProgramRun>(folder.filePath(QStringLiteral("TelemetryStore.sqlite")), clock,
                                            [this] { return wallNow.load(); });
    }

    QTemporaryDir folder;
    ManualClock clock;
    // Atomic, since the test sets it while the worker may read it for a heartbeat. 1000 s is
    // 00:16:40 on 1 January 1970.
    std::atomic<PropertyValue::Date> wallNow{secondsSince1970(1000.0)};
};

TEST_F(SessionManagerTest, FirstRunStartsASessionAndWritesItsStateAtOnce)
{
    auto first = run();
    // The launch at 900 s gives the start time 00:15:00, while the first heartbeat takes the wall
    // time of 1000 s, 00:16:40.
    first->start(secondsSince1970(900.0));
    const auto events = first->events();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].name, QStringLiteral("$session_start"));
    EXPECT_EQ(events[0].timestamp, secondsSince1970(900.0));
    EXPECT_EQ(first->stored(SessionStateKey::sessionActive), QStringLiteral("true"));
    EXPECT_EQ(first->stored(SessionStateKey::sessionStartTime), QStringLiteral("1970-01-01T00:15:00.000Z"));
    EXPECT_EQ(first->stored(SessionStateKey::lastHeartbeat), QStringLiteral("1970-01-01T00:16:40.000Z"));
}

TEST_F(SessionManagerTest, HeartbeatIsRewrittenEveryIntervalOfTheClock)
{
    auto first = run();
    first->start(secondsSince1970(900.0));
    // Moving the wall time alone writes nothing. After 59 s of the clock the old heartbeat still
    // stands; the 60th second brings a new one with the wall time of 1060 s, 00:17:40.
    wallNow = secondsSince1970(1060.0);
    clock.advance(59s);
    EXPECT_EQ(first->stored(SessionStateKey::lastHeartbeat), QStringLiteral("1970-01-01T00:16:40.000Z"));
    clock.advance(1s);
    EXPECT_TRUE(waitUntil(
        [&] { return first->stored(SessionStateKey::lastHeartbeat) == QStringLiteral("1970-01-01T00:17:40.000Z"); }));
}

TEST_F(SessionManagerTest, ASessionEndedByStopIsReportedOnceAndLeavesNoState)
{
    {
        auto first = run();
        first->start(secondsSince1970(900.0));
        first->end(secondsSince1970(950.5));
        const auto events = first->events();
        ASSERT_EQ(events.size(), 2U);
        EXPECT_EQ(events[1].name, QStringLiteral("$session_end"));
        EXPECT_EQ(events[1].properties.at(QStringLiteral("was_unexpected")), PropertyValue(false));
        // 950.5 s less 900 s is 50.5 s, so 50500 ms.
        EXPECT_EQ(events[1].properties.at(QStringLiteral("session_duration_ms")), PropertyValue(50500));
        EXPECT_EQ(first->stored(SessionStateKey::sessionActive), std::nullopt);
    }
    auto second = run();
    second->start(secondsSince1970(2000.0));
    const auto events = second->events();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].name, QStringLiteral("$session_start"));
}

TEST_F(SessionManagerTest, ACrashAfterAGracefulRunIsStillReportedAsUnexpected)
{
    {
        auto first = run();
        first->start(secondsSince1970(900.0));
        first->end(secondsSince1970(950.0));
    }
    {
        // The second run is killed while its session runs (its manager goes without ending the session); its last
        // heartbeat was at 1000 s.
        auto second = run();
        second->start(secondsSince1970(990.0));
    }
    LogCapture log;
    auto third = run();
    third->start(secondsSince1970(3000.0));
    const auto events = third->events();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].name, QStringLiteral("$session_end"));
    EXPECT_EQ(events[0].properties.at(QStringLiteral("was_unexpected")), PropertyValue(true));
    // The end is dated by the last heartbeat, not by the new launch at 3000 s: 1000 s less the
    // start at 990 s gives 10000 ms.
    EXPECT_EQ(events[0].timestamp, secondsSince1970(1000.0));
    EXPECT_EQ(events[0].properties.at(QStringLiteral("session_duration_ms")), PropertyValue(10000));
    EXPECT_EQ(events[1].name, QStringLiteral("$session_start"));
    EXPECT_EQ(log.count(QStringLiteral("Detected previous unexpected termination")), 1);
}

TEST_F(SessionManagerTest, ARunThatCrashedBeforeItsFirstHeartbeatEndsAtItsStart)
{
    {
        auto first = run();
        // Writes the state by hand, with no heartbeat, so the start is the only time known. The
        // end then takes 900 s, and a length of zero is left out of the properties.
        onWorker(first->worker, [&] {
            first->store.setSessionState(SessionStateKey::sessionActive, QStringLiteral("true"));
            first->store.setSessionState(SessionStateKey::sessionStartTime, QStringLiteral("1970-01-01T00:15:00.000Z"));
        });
    }
    auto second = run();
    second->start(secondsSince1970(5000.0));
    const auto events = second->events();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].properties.at(QStringLiteral("was_unexpected")), PropertyValue(true));
    EXPECT_EQ(events[0].timestamp, secondsSince1970(900.0));
    EXPECT_FALSE(events[0].properties.contains(QStringLiteral("session_duration_ms")));
}

TEST_F(SessionManagerTest, OnlyTheExactTextTrueMarksAnOpenSession)
{
    {
        auto first = run();
        onWorker(first->worker,
                 [&] { first->store.setSessionState(SessionStateKey::sessionActive, QStringLiteral("TRUE")); });
    }
    auto second = run();
    second->start(secondsSince1970(5000.0));
    EXPECT_EQ(second->events().size(), 1U);
}

TEST_F(SessionManagerTest, AttributesTravelWithTheEndAndReplaceItsOwnKeys)
{
    auto first = run();
    first->start(secondsSince1970(900.0));
    onWorker(first->worker, [&] {
        // Increments add up, 2 + 3 = 5. An attribute set under a key that the end event also uses
        // wins over the event's own value.
        first->manager->sessionAttributes().increment(QStringLiteral("lights"), 2);
        first->manager->sessionAttributes().increment(QStringLiteral("lights"), 3);
        first->manager->sessionAttributes().set(QStringLiteral("was_unexpected"), QStringLiteral("custom"));
    });
    first->end(secondsSince1970(900.0009));
    const Emitted end = first->events().back();
    EXPECT_EQ(end.properties.at(QStringLiteral("lights")), PropertyValue(5));
    EXPECT_EQ(end.properties.at(QStringLiteral("was_unexpected")), PropertyValue("custom"));
    // 0.9 ms is no whole millisecond.
    EXPECT_FALSE(end.properties.contains(QStringLiteral("session_duration_ms")));
}

TEST(SessionEndEventTest, DurationIsWholePositiveMilliseconds)
{
    // Fractions of a millisecond are cut off: 1.9 ms gives 1, and 0.9 ms gives 0, which counts as
    // no duration, as does an end before its start.
    const struct {
        double start;
        double end;
        std::optional<qint64> duration;
    } cases[] = {{10.0, 10.0019, 1}, {10.0, 10.0009, std::nullopt}, {10.0, 9.0, std::nullopt}, {0.0, 90.0, 90000}};
    for (const auto& testCase : cases) {
        EXPECT_EQ(SessionEndEvent::duration(secondsSince1970(testCase.start), secondsSince1970(testCase.end)),
                  testCase.duration)
            << testCase.start << " " << testCase.end;
    }
    EXPECT_EQ(SessionEndEvent::duration(std::nullopt, secondsSince1970(5.0)), std::nullopt);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
