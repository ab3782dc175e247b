#include "telemetry/analytics/Ledgerix.h"

#include "telemetry/analytics/BatchSender.h"
#include "telemetry/analytics/HTTPTransport.h"
#include "telemetry/analytics/TelemetryStore.h"
#include "telemetry/core/DeviceContext.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ingestion/FakeIngestionServer.h"
#include "tests/support/telemetry/TestIdentityProvider.h"
#include "tests/support/timing/ClockedWait.h"
#include "tests/support/timing/ManualClock.h"
#include "tests/telemetry/analytics/AnalyticsTestSupport.h"

#include <QDir>

#include <future>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

class LedgerixTest : public testing::Test {
protected:
    // The data folders outlive a run of the tests; each case starts without analytics files.
    void SetUp() override { QDir(TelemetryStore::storageDirectory(package, false)).removeRecursively(); }

    std::unique_ptr<Ledgerix> startedClient()
    {
        auto client = std::make_unique<Ledgerix>(clock, secondsSince1970(1700000000.0));
        LedgerixConfiguration configuration;
        configuration.package = package;
        configuration.transport = std::make_shared<HTTPTransport>(
            clock, QUrl(server.url()), FakeIngestionServer::apiKey, FakeIngestionServer::secret, 5s);
        client->start(configuration, identity);
        return client;
    }

    // By default the clock moves while the stop waits, so that a stop held by the network ends by its bound. A stop
    // that must deliver waits with the clock still: its bound is the clock's, and the requests may take any real time.
    void stop(Ledgerix& client, bool clockMoves = true)
    {
        QObject context;
        bool done = false;
        client.stop(&context, [&done] { done = true; });
        const auto stopped = [&done] { return done; };
        ASSERT_TRUE(clockMoves ? advanceUntil(clock, stopped) : waitUntil(stopped));
    }

    void track(Ledgerix& client, const QString& name, PropertyMap properties = {})
    {
        client.trackAsync(std::make_shared<TestEvent>(name, std::move(properties)));
    }

    QStringList received(const QString& prefix = QStringLiteral("e")) const
    {
        QStringList names;
        for (const auto& event : server.received()) {
            if (event.eventName.startsWith(prefix)) {
                names.append(event.eventName);
            }
        }
        return names;
    }

    QString storePath() const
    {
        return QDir(TelemetryStore::storageDirectory(package, false)).filePath(QLatin1String(TelemetryStore::fileName));
    }

    qint64 storedEvents()
    {
        TelemetryStore store(storePath(), Ledgerix::storeBound);
        return store.eventCount();
    }

    // The names of the stored events, oldest first.
    QStringList storedNames()
    {
        TelemetryStore store(storePath(), Ledgerix::storeBound);
        QStringList names;
        const auto events = store.peekEvents(Ledgerix::storeBound);
        if (const auto* list = std::get_if<std::vector<StoredEvent>>(&events)) {
            for (const StoredEvent& event : *list) {
                names.append(event.eventName);
            }
        }
        return names;
    }

    // Until the client's first delivery has failed: its store is open by then (a reader of its file before that could
    // hold the file while the client opens it), and from then on it backs off, so a server that is up again hears
    // nothing from it before its clock has moved.
    static bool failedDelivery(const LogCapture& log)
    {
        return waitUntil([&log] { return log.count(QStringLiteral("(attempt 1). Will retry in 2s.")) == 1; });
    }

    // Has the ready client track the events while the server is down, until its first delivery has failed and the
    // events stand in its store behind the session start; the server is up again on return.
    bool storedWhileDown(Ledgerix& client, const QStringList& names, const LogCapture& log)
    {
        server.setDown(true);
        client.markReady();
        for (const QString& name : names) {
            track(client, name);
        }
        const bool stored =
            failedDelivery(log) && waitUntil([this, &names] { return storedEvents() == names.size() + 1; });
        server.setDown(false);
        return stored;
    }

    bool waitForReceived(qsizetype count, const QString& prefix = QStringLiteral("e"))
    {
        return waitUntil([&] { return received(prefix).size() >= count; });
    }

    const QString package = QString::fromStdString(testing::UnitTest::GetInstance()->current_test_info()->name());
    FakeIngestionServer server;
    ManualClock clock;
    std::shared_ptr<TestIdentityProvider> identity = std::make_shared<TestIdentityProvider>();
};

TEST_F(LedgerixTest, EventsWaitForReadyAndTheNewestHundredGoOutInOrder)
{
    auto client = startedClient();
    for (int index = 1; index <= 150; ++index) {
        track(*client, QStringLiteral("e%1").arg(index));
    }
    client->markReady();
    ASSERT_TRUE(waitForReceived(100));
    QStringList expected;
    for (int index = 51; index <= 150; ++index) {
        expected.append(QStringLiteral("e%1").arg(index));
    }
    EXPECT_EQ(received(), expected);
    EXPECT_EQ(received(QStringLiteral("$session_start")).size(), 1);
    const Json& properties = server.received().back().properties;
    EXPECT_EQ(properties["distinct_id"], "test-distinct-id");
    EXPECT_EQ(properties["$device_id"], "test-device-id");
    // The screens, which only the GUI thread may ask for, were read there at the start: the worker has none.
    const DeviceContext::Screens screens = DeviceContext::SystemFacts::current().screens;
    ASSERT_GT(screens.count, 0);
    EXPECT_EQ(properties["num_screens"], screens.count);
    EXPECT_EQ(properties["$screen_width"], screens.width);
    EXPECT_EQ(properties["$screen_height"], screens.height);
    EXPECT_TRUE(server.problems().isEmpty()) << server.problems().join(QLatin1Char('\n')).toStdString();
    stop(*client);
}

TEST_F(LedgerixTest, SuperPropertiesGoWithEveryEventAndOutliveTheClient)
{
    {
        auto client = startedClient();
        client->registerSuperProperties({{QStringLiteral("theme"), QStringLiteral("dark")}});
        client->markReady();
        track(*client, QStringLiteral("e1"), {{QStringLiteral("theme"), QStringLiteral("event's own")}});
        ASSERT_TRUE(waitForReceived(1));
        EXPECT_EQ(server.received().back().properties["theme"], "event's own");
        stop(*client);
    }
    auto next = startedClient();
    next->markReady();
    track(*next, QStringLiteral("e2"));
    ASSERT_TRUE(waitForReceived(2));
    EXPECT_EQ(server.received().back().properties["theme"], "dark");
    stop(*next);
}

TEST_F(LedgerixTest, AStalledServerNeverHoldsTheStopAndNothingIsLost)
{
    server.setStalled(true);
    {
        auto client = startedClient();
        client->markReady();
        track(*client, QStringLiteral("e1"));
        track(*client, QStringLiteral("e2"));
        ASSERT_TRUE(waitUntil([this] { return !server.received().isEmpty(); }));
        stop(*client);
        // The clock moved by little more than the budget for the whole stop.
        EXPECT_FALSE(client->isRunning());
    }
    // Session start and end, e1, e2: all still stored for the next run.
    EXPECT_EQ(storedEvents(), 4);

    server.setStalled(false);
    auto next = startedClient();
    next->markReady();
    ASSERT_TRUE(waitForReceived(2));
    ASSERT_TRUE(waitUntil([this] { return storedEvents() == 0; }));
    stop(*next);
}

TEST_F(LedgerixTest, EventsTrackedWhileTheServerIsDownArriveOnceItIsUp)
{
    LogCapture log;
    auto client = startedClient();
    const QStringList events = texts({"e1", "e2", "e3", "e4", "e5"});
    ASSERT_TRUE(storedWhileDown(*client, events, log));
    clock.advance(BatchSender::backoff(8));
    client->flush();
    ASSERT_TRUE(waitForReceived(5));
    EXPECT_EQ(received(), events);
    QStringList ids = server.acceptedInsertIds();
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), server.acceptedInsertIds().size());
    stop(*client);
}

TEST_F(LedgerixTest, ARunThatWasKilledIsReportedAndItsEventsDeliveredByTheNext)
{
    LogCapture log;
    // The first run never stops: it stands for a process killed while its session ran.
    auto killed = startedClient();
    ASSERT_TRUE(storedWhileDown(*killed, texts({"e-left"}), log));

    auto next = startedClient();
    next->markReady();
    ASSERT_TRUE(waitForReceived(1, QStringLiteral("$session_end")));
    ASSERT_TRUE(waitForReceived(1));
    EXPECT_EQ(received(), texts({"e-left"}));
    const auto end = std::find_if(server.received().begin(), server.received().end(),
                                  [](const auto& event) { return event.eventName == QStringLiteral("$session_end"); });
    EXPECT_EQ(end->properties["was_unexpected"], true);
    EXPECT_EQ(log.count(QStringLiteral("Detected previous unexpected termination")), 1);
    stop(*next);
}

TEST_F(LedgerixTest, TheStopDeliversTheSessionEndAndWhatAFailedRequestLeftEachOnce)
{
    server.queueReply({500, QByteArrayLiteral("busy")});
    LogCapture log;
    auto client = startedClient();
    client->markReady();
    ASSERT_TRUE(failedDelivery(log));
    track(*client, QStringLiteral("e1"));
    ASSERT_TRUE(waitUntil([this] { return storedEvents() == 2; }));
    // Inside the back-off nothing more was tried; once it is over, the stop delivers everything.
    EXPECT_EQ(server.received().size(), 1);
    clock.advance(BatchSender::backoff(1));
    stop(*client, false);

    QStringList names;
    for (const auto& event : server.received()) {
        names.append(QStringLiteral("%1 %2").arg(event.eventName).arg(event.status));
    }
    EXPECT_EQ(names, texts({"$session_start 500", "$session_start 200", "e1 200", "$session_end 200"}));
    QStringList ids = server.acceptedInsertIds();
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(storedEvents(), 0);
}

// An event whose properties are read only once the test lets them be: while the worker enriches it, it takes nothing
// else.
class HeldEvent final : public Trackable {
public:
    HeldEvent(std::shared_ptr<std::promise<void>> entered, std::shared_future<void> release)
        : m_entered(std::move(entered)), m_release(std::move(release))
    {
    }
    QString eventName() const override { return QStringLiteral("held"); }
    PropertyMap properties() const override
    {
        m_entered->set_value();
        m_release.wait();
        return {};
    }
    std::optional<PropertyValue::Date> timestamp() const override { return std::nullopt; }

private:
    std::shared_ptr<std::promise<void>> m_entered;
    std::shared_future<void> m_release;
};

TEST_F(LedgerixTest, WhatWaitsForTheWorkerIsBoundedAndTheNewestAreDropped)
{
    server.setDown(true);
    auto client = startedClient();
    client->markReady();
    auto entered = std::make_shared<std::promise<void>>();
    std::promise<void> release;
    client->trackAsync(std::make_shared<HeldEvent>(entered, release.get_future().share()));
    entered->get_future().wait();
    LogCapture log;
    for (std::size_t index = 0; index < Ledgerix::waitingBound; ++index) {
        track(*client, QStringLiteral("e%1").arg(index));
    }
    track(*client, QStringLiteral("dropped"));
    track(*client, QStringLiteral("dropped"));
    release.set_value();
    EXPECT_EQ(log.count(QStringLiteral("Dropping events: 1000 wait for the store already, the newest go")), 1);

    // Room again once the worker has caught up.
    ASSERT_TRUE(waitUntil([this] { return storedNames().value(Ledgerix::storeBound - 1) == QStringLiteral("e999"); }));
    track(*client, QStringLiteral("after"));
    ASSERT_TRUE(waitUntil([this] { return storedNames().endsWith(QStringLiteral("after")); }));
    EXPECT_FALSE(storedNames().contains(QStringLiteral("dropped")));
    stop(*client);
}

TEST_F(LedgerixTest, SwitchingOffSendsNothingMore)
{
    LogCapture log;
    auto client = startedClient();
    ASSERT_TRUE(storedWhileDown(*client, texts({"e1"}), log));

    QObject context;
    bool done = false;
    client->switchOff(&context, [&done] { done = true; });
    ASSERT_TRUE(advanceUntil(clock, [&done] { return done; }));
    track(*client, QStringLiteral("e2"));
    client->flush();
    clock.advance(BatchSender::backoff(8));
    client->identify(QStringLiteral("user"), QStringLiteral("anon"));
    client->flush();
    stop(*client);
    EXPECT_TRUE(server.received().isEmpty());
    EXPECT_EQ(storedEvents(), 0);

    // Switched on again later: only what is recorded from then on goes out.
    auto next = startedClient();
    next->markReady();
    track(*next, QStringLiteral("e3"));
    ASSERT_TRUE(waitForReceived(1));
    EXPECT_EQ(received(), texts({"e3"}));
    stop(*next);
}

TEST_F(LedgerixTest, AStopWhoseContextIsGoneEndsWithoutCallingBack)
{
    auto client = startedClient();
    client->markReady();
    bool called = false;
    {
        QObject context;
        client->stop(&context, [&called] { called = true; });
    }
    // The worker runs stops in order: once this one is done, the first has ended too.
    stop(*client);
    EXPECT_FALSE(client->isRunning());
    EXPECT_FALSE(called);
}

TEST_F(LedgerixTest, IdentifyNeedsAStartButNotReady)
{
    LogCapture log;
    Ledgerix unstarted(clock, secondsSince1970(0.0));
    unstarted.identify(QStringLiteral("user"), QStringLiteral("anon"));
    ASSERT_TRUE(
        waitUntil([&log] { return log.count(QStringLiteral("Ledgerix not started, cannot identify user")) == 1; }));

    auto client = startedClient();
    client->identify(QStringLiteral("user"), QStringLiteral("anon"));
    ASSERT_TRUE(waitForReceived(1, QStringLiteral("$identify")));
    const Json& properties = server.received().front().properties;
    EXPECT_EQ(properties["distinct_id"], "anon");
    EXPECT_EQ(properties["$identified_id"], "user");
    EXPECT_EQ(properties["$anon_id"], "anon");
    EXPECT_FALSE(properties.contains("$device_id"));
    // The four properties and the insert id the transport adds.
    EXPECT_EQ(properties.size(), 5U);
    stop(*client);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
