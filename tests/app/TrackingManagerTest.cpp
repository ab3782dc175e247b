#include "app/TrackingManager.h"

#include "foundation/json/JsonCoding.h"
#include "telemetry/core/UserIdentity.h"
#include "telemetry/crash/SentryTracker.h"
#include "tests/support/LogCapture.h"
#include "tests/support/sentry/FakeSentryEndpoint.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const TrackedError someError{QStringLiteral("TestError"), QStringLiteral("it broke"), QStringLiteral("TestError"), 1};

class TrackingManagerTest : public testing::Test {
protected:
    void TearDown() override
    {
        manager.switchOffErrorTracking();
        qunsetenv("SENTRY_DSN");
        qunsetenv("SENTRY_ENVIRONMENT");
    }

    void configure()
    {
        qputenv("SENTRY_DSN", endpoint.dsn().toUtf8());
        qputenv("SENTRY_ENVIRONMENT", "testing");
    }

    QString crashRecord() const { return QDir(recordsFolder).filePath(QStringLiteral("crash-1.crash")); }

    QTemporaryDir folder;
    const QString recordsFolder = folder.filePath(QStringLiteral("crashes"));
    FakeSentryEndpoint endpoint;
    ManualClock clock;
    TrackingManager manager{clock, folder.filePath(QStringLiteral("data")), recordsFolder};
};

TEST_F(TrackingManagerTest, WithoutADsnErrorTrackingStaysOffAndTheLogSaysSoOnce)
{
    LogCapture log;
    manager.startErrorTracking();
    manager.startErrorTracking();
    EXPECT_FALSE(manager.sentryTracker().isRunning());
    EXPECT_EQ(log.count(QStringLiteral("sentryDSN not set in .plist, or String was empty")), 1);
}

TEST_F(TrackingManagerTest, ReportsCarryTheApplicationsDeviceIdAndNeverTheRawMachineId)
{
    configure();
    manager.startErrorTracking();
    ASSERT_TRUE(manager.sentryTracker().isRunning());
    manager.sentryTracker().track(someError);
    ASSERT_TRUE(waitUntil([&] { return endpoint.requests().size() == 1; }, 10s));

    const Json event = JsonCoding::parse(endpoint.eventPayloads().first()).value_or(Json());
    EXPECT_EQ(event["user"]["id"], manager.resolveIdentity()->deviceId().toStdString());
    EXPECT_EQ(event["exception"]["values"][0]["value"], "it broke");
    EXPECT_FALSE(event["contexts"]["os"]["name"].get<std::string>().empty());
    QFile machineId(QStringLiteral("/etc/machine-id"));
    if (machineId.open(QIODevice::ReadOnly)) {
        const QByteArray raw = machineId.readAll().trimmed();
        ASSERT_FALSE(raw.isEmpty());
        EXPECT_FALSE(endpoint.requests().first().body.contains(raw));
        EXPECT_FALSE(endpoint.requests().first().body.contains(
            QUuid::fromString(QLatin1String(raw)).toString(QUuid::WithoutBraces).toLatin1()));
    }
}

TEST_F(TrackingManagerTest, TheUsersSwitchEndsReportingAndRemovesWaitingCrashRecords)
{
    QDir().mkpath(recordsFolder);
    QFile record(crashRecord());
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("lumidock-crash 1\nsignal 11\nend\n");
    record.close();
    endpoint.setHoldReplies(true);
    configure();
    manager.startErrorTracking();
    ASSERT_TRUE(waitUntil([&] { return endpoint.requests().size() == 1; }, 10s));

    manager.switchOffErrorTracking();
    EXPECT_FALSE(manager.sentryTracker().isRunning());
    EXPECT_FALSE(QFile::exists(crashRecord()));
    endpoint.setHoldReplies(false);
    manager.sentryTracker().track(someError);
    EXPECT_FALSE(waitUntil([&] { return endpoint.requests().size() > 1; }, 300ms));

    // Switched on again, it reports again.
    manager.startErrorTracking();
    ASSERT_TRUE(waitUntil([&] { return endpoint.requests().size() == 2; }, 10s));
}

} // namespace
