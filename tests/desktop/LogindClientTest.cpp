/*
 * Drives the logind client against a fake logind on a private bus, and then without logind or
 * without a bus at all. It covers three paths: sleep and shutdown announcements passed on as
 * signals, the session's active and closing states, and the lock that delays sleep until the owner
 * releases it. Everything arrives asynchronously, so the tests attach a spy first, act, and then
 * wait for a count.
 */
#include "desktop/LogindClient.h"

#include "tests/support/LogCapture.h"
#include "tests/support/dbus/FakeLogind.h"
#include "tests/support/dbus/PrivateBus.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Generous: the peers are real daemons on a shared build machine.
constexpr int kBusWaitMs = 10000;

// Waits for the spy's next emission unless it already has as many as expected.
bool waitFor(QSignalSpy& spy, int count)
{
    // Each round has its own time limit, so waiting for several signals can take several times
    // kBusWaitMs. Having more signals than asked for also returns true; a test that needs an exact
    // number checks count() itself.
    while (spy.count() < count) {
        if (!spy.wait(kBusWaitMs)) {
            return false;
        }
    }
    return true;
}

class LogindClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.isRunning());
        // The fake has to be on the bus before the client is created, so that the client finds a
        // logind to talk to.
        m_logind = std::make_unique<FakeLogind>(m_bus.connect(QStringLiteral("logind")));
        ASSERT_TRUE(m_logind->registered());
        m_client = std::make_unique<LogindClient>(m_bus.connect(QStringLiteral("client")));
    }

    // Takes the lock and waits until the fake has handed it out.
    void takeInhibitor()
    {
        // Attached before the request so the signal cannot slip past.
        QSignalSpy taken(m_client.get(), &LogindClient::inhibitorTaken);
        m_client->takeInhibitor();
        ASSERT_TRUE(waitFor(taken, 1));
        // Holds only for a test's first lock, since the fake keeps closed locks in its list. Later
        // ones are taken by calling the client directly.
        ASSERT_EQ(m_logind->inhibitors().size(), 1U);
    }

    // Declared first and so destroyed last: the client and the fake go while the bus still runs.
    PrivateBus m_bus;
    std::unique_ptr<FakeLogind> m_logind;
    std::unique_ptr<LogindClient> m_client;
};

TEST_F(LogindClientTest, PrepareSignalsArriveWithTheirValue)
{
    QSignalSpy sleep(m_client.get(), &LogindClient::prepareForSleep);
    QSignalSpy shutdown(m_client.get(), &LogindClient::prepareForShutdown);
    // The match rules are in place once the session lookup has come back over the same connection.
    QSignalSpy active(m_client.get(), &LogindClient::sessionActiveChanged);
    ASSERT_TRUE(waitFor(active, 1));

    m_logind->emitPrepareForSleep(true);
    m_logind->emitPrepareForShutdown(true);
    m_logind->emitPrepareForSleep(false);
    // Each signal has its own spy, so the order is checked among the sleep signals (true, then
    // false) but not between sleep and shutdown.
    ASSERT_TRUE(waitFor(sleep, 2));
    ASSERT_TRUE(waitFor(shutdown, 1));
    EXPECT_TRUE(sleep.at(0).at(0).toBool());
    EXPECT_FALSE(sleep.at(1).at(0).toBool());
    EXPECT_TRUE(shutdown.at(0).at(0).toBool());
}

TEST_F(LogindClientTest, FollowsTheSessionAndReportsClosingOnce)
{
    QSignalSpy active(m_client.get(), &LogindClient::sessionActiveChanged);
    QSignalSpy closing(m_client.get(), &LogindClient::sessionClosing);
    // SetUp returns without waiting for the client's first session lookup, so its result can still
    // be caught here as signal number one.
    ASSERT_TRUE(waitFor(active, 1));
    EXPECT_TRUE(active.at(0).at(0).toBool());
    EXPECT_EQ(m_client->sessionActive(), true);

    m_logind->setSessionActive(false);
    ASSERT_TRUE(waitFor(active, 2));
    EXPECT_FALSE(active.at(1).at(0).toBool());
    m_logind->setSessionActive(true);
    ASSERT_TRUE(waitFor(active, 3));
    EXPECT_TRUE(active.at(2).at(0).toBool());

    m_logind->setSessionState(QStringLiteral("closing"));
    ASSERT_TRUE(waitFor(closing, 1));
    // One more change while the session is already closing. Waiting for the fourth active signal
    // proves the client has handled it before closing is counted.
    m_logind->setSessionActive(false);
    ASSERT_TRUE(waitFor(active, 4));
    EXPECT_EQ(closing.count(), 1);
}

TEST_F(LogindClientTest, InhibitorIsADelayLockClosedOnlyAtTheOwnersWord)
{
    takeInhibitor();
    const FakeLogind::Inhibitor& lock = m_logind->inhibitors().front();
    EXPECT_EQ(lock.what, QStringLiteral("sleep:shutdown"));
    EXPECT_EQ(lock.mode, QStringLiteral("delay"));
    EXPECT_TRUE(m_client->holdsInhibitor());

    // Nothing may close the descriptor before the owner says so.
    QSignalSpy closed(m_logind.get(), &FakeLogind::inhibitorClosed);
    // Asking again while a lock is held must neither close it nor fetch another, so the list stays
    // at one.
    m_client->takeInhibitor();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_logind->inhibitors().front().closedAtMs.has_value());
    EXPECT_EQ(m_logind->inhibitors().size(), 1U);

    m_client->releaseInhibitor();
    // The fake reports the closing from its own end, which proves that the descriptor was really
    // closed and not just forgotten by the client.
    ASSERT_TRUE(waitFor(closed, 1));
    EXPECT_FALSE(m_client->holdsInhibitor());

    // After wake the owner takes it again: a new lock.
    QSignalSpy taken(m_client.get(), &LogindClient::inhibitorTaken);
    m_client->takeInhibitor();
    ASSERT_TRUE(waitFor(taken, 1));
    EXPECT_EQ(m_logind->inhibitors().size(), 2U);
}

TEST_F(LogindClientTest, ReleasedWhileBeingAskedForIsNeverHeld)
{
    QSignalSpy closed(m_logind.get(), &FakeLogind::inhibitorClosed);
    m_client->takeInhibitor();
    // The release comes before the lock has been received. The client has to remember it and close
    // the descriptor when it arrives; otherwise the lock would go on delaying sleep with no owner
    // to release it.
    m_client->releaseInhibitor();
    ASSERT_TRUE(waitFor(closed, 1));
    EXPECT_FALSE(m_client->holdsInhibitor());
}

// Without logind (a private bus nobody serves it on) or without a system bus, the client says so once and every
// call stays harmless.
TEST(LogindClientWithoutLogindTest, RunsWithoutItAndLogsOnce)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    LogCapture log;
    LogindClient client(bus.connect(QStringLiteral("client")));
    // Attached after construction, so the client has to report the missing service later from the
    // event loop and not from its constructor.
    QSignalSpy unavailable(&client, &LogindClient::unavailable);
    client.takeInhibitor();
    ASSERT_TRUE(waitFor(unavailable, 1));
    client.takeInhibitor();
    client.releaseInhibitor();
    QCoreApplication::processEvents();
    EXPECT_FALSE(client.holdsInhibitor());
    // No value means the session's state is unknown, which is different from an inactive session.
    EXPECT_FALSE(client.sessionActive().has_value());
    EXPECT_EQ(unavailable.count(), 1);
    EXPECT_EQ(log.count(QStringLiteral("running without sleep")), 1);
}

TEST(LogindClientWithoutLogindTest, RunsWithoutSystemBus)
{
    LogCapture log;
    // No socket exists at this path, so the connection is never established, yet its name stays
    // registered until it is disconnected below.
    const QDBusConnection noBus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/lumidock-bus"),
                                                                QStringLiteral("no-system-bus"));
    {
        // The inner scope ends the client before the named connection it uses is removed.
        LogindClient client(noBus);
        QSignalSpy unavailable(&client, &LogindClient::unavailable);
        client.takeInhibitor();
        ASSERT_TRUE(waitFor(unavailable, 1));
        EXPECT_FALSE(client.holdsInhibitor());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("no-system-bus"));
    EXPECT_EQ(log.count(QStringLiteral("no system bus")), 1);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
