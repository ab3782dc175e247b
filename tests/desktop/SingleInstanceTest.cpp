/*
 * Checks that only one copy of the program runs at a time. With a session bus, the copy that
 * claims first wins, and a later claim asks it to reopen. Without a bus, a lock in the runtime
 * folder does the same job but these checks expect no reopen request. In both cases the claim ends
 * with the object that holds it.
 */
#include "desktop/SingleInstance.h"

#include "tests/support/dbus/PrivateBus.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Generous: the peers are real daemons on a shared build machine.
constexpr int kBusWaitMs = 10000;

TEST(SingleInstanceTest, SecondCopyAsksTheFirstToReopenAndQuitsPromptly)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    // Held by pointer so that reset() can end the first copy in the middle of the test.
    auto first = std::make_unique<SingleInstance>(bus.connect(QStringLiteral("first")));
    QSignalSpy reopened(first.get(), &SingleInstance::reopenRequested);
    ASSERT_EQ(first->claim(), SingleInstance::Outcome::OnlyInstance);
    EXPECT_TRUE(SingleInstance::isRunning(bus.connect(QStringLiteral("probe"))));

    SingleInstance second(bus.connect(QStringLiteral("second")));
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(second.claim(), SingleInstance::Outcome::AnotherInstanceRuns);
    // Both copies live in this thread, so the first cannot answer while the second's claim blocks.
    // A claim that waited for such an answer would run into the bus timeout and exceed this limit.
    EXPECT_LT(elapsed.elapsed(), 2000);
    // The signal may already have been counted, and wait() sees only new ones, so the count is
    // checked first.
    EXPECT_TRUE(reopened.count() == 1 || reopened.wait(kBusWaitMs));
    EXPECT_EQ(reopened.count(), 1);

    // Once the first copy ends, the name is free for the next start.
    first.reset();
    EXPECT_FALSE(SingleInstance::isRunning(bus.connect(QStringLiteral("probe2"))));
    SingleInstance third(bus.connect(QStringLiteral("third")));
    EXPECT_EQ(third.claim(), SingleInstance::Outcome::OnlyInstance);
}

TEST(SingleInstanceTest, WithoutSessionBusALockFileKeepsOneCopy)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // A runtime folder of the test's own keeps a copy of the program that the user is running from
    // affecting the result.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QDBusConnection noBus = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + runtime.filePath(QStringLiteral("none")), QStringLiteral("no-session-bus"));
    ASSERT_FALSE(noBus.isConnected());

    auto first = std::make_unique<SingleInstance>(noBus);
    ASSERT_EQ(first->claim(), SingleInstance::Outcome::OnlyInstance);
    EXPECT_TRUE(SingleInstance::isRunning(noBus));
    SingleInstance second(noBus);
    // Both objects are in one process, so the lock has to exclude a second holder there too, not
    // only in another process.
    EXPECT_EQ(second.claim(), SingleInstance::Outcome::AnotherInstanceRuns);

    first.reset();
    EXPECT_FALSE(SingleInstance::isRunning(noBus));
    SingleInstance third(noBus);
    EXPECT_EQ(third.claim(), SingleInstance::Outcome::OnlyInstance);
    QDBusConnection::disconnectFromBus(QStringLiteral("no-session-bus"));
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
