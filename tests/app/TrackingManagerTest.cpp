#include "app/TrackingManager.h"

#include "app/AppDelegate.h"

#include "foundation/json/JsonCoding.h"
#include "telemetry/core/UserIdentity.h"
#include "telemetry/crash/SentryTracker.h"
#include "telemetry/crash/TestAnalyticsTracker.h"
#include "telemetry/usage/ScreenViewEvent.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/sentry/FakeSentryEndpoint.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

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
    TestDefaultsStore defaults;
    TrackingManager manager{clock, defaults.preferences(), folder.filePath(QStringLiteral("data")), recordsFolder,
                            AppDelegate::analyticsFactory()};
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

// The analytics half, with clients that record what they are given.
class TrackingManagerAnalyticsTest : public testing::Test {
protected:
    struct Made {
        TestAnalyticsTracker* client;
        std::chrono::system_clock::time_point launchTime;
        QString distinctId;
    };

    TrackingManager::AnalyticsFactory recordingFactory()
    {
        return [this](std::chrono::system_clock::time_point launchTime, std::shared_ptr<IdentityProviding> identity) {
            auto client = std::make_unique<TestAnalyticsTracker>();
            made.push_back({client.get(), launchTime, identity->distinctId()});
            return client;
        };
    }

    QTemporaryDir folder;
    ManualClock clock;
    TestDefaultsStore defaults;
    std::vector<Made> made;
    TrackingManager manager{clock, defaults.preferences(), folder.filePath(QStringLiteral("data")),
                            folder.filePath(QStringLiteral("crashes")), recordingFactory()};
};

TEST_F(TrackingManagerAnalyticsTest, AStartLinksTheUserToTheDistinctIdAndRegistersTheSettings)
{
    defaults.store().setValue(QStringLiteral("LinkAccessoryControls"), true);
    manager.startAnalytics();

    ASSERT_EQ(made.size(), 1U);
    TestAnalyticsTracker& client = *made.front().client;
    EXPECT_EQ(made.front().launchTime, manager.launchTime());
    EXPECT_EQ(made.front().distinctId, manager.distinctId());
    ASSERT_TRUE(manager.cloudKitId());
    EXPECT_EQ(client.identifyCalls(),
              QList<TestAnalyticsTracker::IdentifyCall>({{*manager.cloudKitId(), manager.distinctId()}}));
    EXPECT_EQ(client.superProperties(),
              (PropertyMap{{QStringLiteral("app_settings_link_accessory_controls"), true},
                           {QStringLiteral("app_settings_auto_switch_off_accessories"), false},
                           {QStringLiteral("app_settings_check_for_updates"), false}}));
}

TEST_F(TrackingManagerAnalyticsTest, TheSettingsAreReadAfreshAtEveryCall)
{
    const struct {
        bool linked;
        bool switchOff;
        std::optional<bool> updaterChecks; // none: no updater
    } cases[] = {{false, false, std::nullopt}, {true, false, false}, {false, true, true}, {true, true, std::nullopt}};
    for (const auto& c : cases) {
        defaults.store().setValue(QStringLiteral("LinkAccessoryControls"), c.linked);
        defaults.store().setValue(QStringLiteral("turnAllDevicesOffOnSleepOrPowerOff"), c.switchOff);
        manager.setAutomaticUpdateChecks(c.updaterChecks ? std::function<bool()>([c] { return *c.updaterChecks; })
                                                         : std::function<bool()>());
        EXPECT_EQ(manager.appSettingsProperties(),
                  (PropertyMap{{QStringLiteral("app_settings_link_accessory_controls"), c.linked},
                               {QStringLiteral("app_settings_auto_switch_off_accessories"), c.switchOff},
                               {QStringLiteral("app_settings_check_for_updates"), c.updaterChecks.value_or(false)}}));
    }
}

TEST_F(TrackingManagerAnalyticsTest, OnlyAStartWithoutARunningClientMakesOne)
{
    manager.startAnalytics();
    manager.startAnalytics();
    ASSERT_EQ(made.size(), 1U);
    EXPECT_EQ(made.front().client->identifyCalls().size(), 1);

    // A client that did not start is replaced.
    made.front().client->setRunning(false);
    manager.startAnalytics();
    ASSERT_EQ(made.size(), 2U);
    EXPECT_EQ(manager.ledgerix(), made.back().client);
    EXPECT_EQ(made.back().launchTime, made.front().launchTime);
}

TEST_F(TrackingManagerAnalyticsTest, EventsReachOnlyARunningAnalyticsClient)
{
    manager.trackScreenView(QStringLiteral("preferences"));
    manager.startAnalytics();
    manager.trackScreenView(QStringLiteral("accessorySettings"));
    const QList<TestAnalyticsTracker::CapturedEvent> events = made.front().client->capturedEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.front().eventName, QStringLiteral("screen_view"));
    EXPECT_EQ(events.front().properties, (PropertyMap{{QStringLiteral("screen_name"), "accessorySettings"}}));

    manager.stopAnalytics();
    EXPECT_EQ(manager.ledgerix(), nullptr);
    manager.track(std::make_shared<ScreenViewEvent>(QStringLiteral("preferences")));
    manager.stopAnalytics();
    manager.startAnalytics();
    ASSERT_EQ(made.size(), 2U);
    EXPECT_TRUE(made.back().client->capturedEvents().isEmpty());
}

TEST(TrackingManagerWithoutAnalyticsTest, WithoutAClientNothingIsTrackedAndNothingFails)
{
    QTemporaryDir folder;
    ManualClock clock;
    TestDefaultsStore defaults;
    TrackingManager manager(clock, defaults.preferences(), folder.filePath(QStringLiteral("data")),
                            folder.filePath(QStringLiteral("crashes")), AppDelegate::analyticsFactory());
    manager.startAnalytics();
    EXPECT_EQ(manager.ledgerix(), nullptr);
    manager.trackScreenView(QStringLiteral("preferences"));
    manager.stopAnalytics();
    // The identity is resolved all the same.
    EXPECT_FALSE(manager.distinctId().isEmpty());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
