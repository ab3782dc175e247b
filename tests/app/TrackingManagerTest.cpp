/*
 * Drives a TrackingManager through its error reporting and its usage analytics, and checks what
 * leaves the program on each path. Error reports go to a fake endpoint whose DSN enters through
 * the configuration, so the checks read the requests that arrived there. Analytics clients come
 * from a factory passed to the constructor: one records the clients it makes, one builds the real
 * client against a loopback server, and one is made from an empty configuration. Sending and
 * stopping finish later than the calls that begin them, so tests wait for a result, or wait
 * briefly and expect nothing.
 */
#include "app/TrackingManager.h"

#include "app/AppDelegate.h"

#include "foundation/config/ProgramConfiguration.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/logging/Logger.h"
#include "telemetry/analytics/Ledgerix.h"
#include "telemetry/analytics/LedgerixSetup.h"
#include "telemetry/analytics/TelemetryStore.h"
#include "telemetry/core/TelemetryLogger.h"
#include "telemetry/core/UserIdentity.h"
#include "telemetry/crash/SentryTracker.h"
#include "telemetry/usage/ScreenViewEvent.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestDefaultsStore.h"
#include "tests/support/ingestion/FakeIngestionServer.h"
#include "tests/support/sentry/FakeSentryEndpoint.h"
#include "tests/support/telemetry/TestAnalyticsTracker.h"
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

// The members depend on their order: the manager is built last, from the folder, endpoint, clock
// and defaults above it, and is therefore destroyed first, while all of them still exist.
class TrackingManagerTest : public testing::Test {
protected:
    // Runs before the members are destroyed, also when an ASSERT ended the test early, so
    // reporting is switched off while the endpoint is still there.
    void TearDown() override { manager.switchOffErrorTracking(); }

    // The crash-report endpoint the program reports to.
    ProgramConfiguration reportingTo(const QString& dsn) const
    {
        ProgramConfiguration configuration;
        configuration.sentryDSN = dsn;
        configuration.sentryEnvironment = QStringLiteral("testing");
        return configuration;
    }

    QString crashRecord() const { return QDir(recordsFolder).filePath(QStringLiteral("crash-1.crash")); }

    QTemporaryDir folder;
    const QString recordsFolder = folder.filePath(QStringLiteral("crashes"));
    FakeSentryEndpoint endpoint;
    ManualClock clock;
    TestDefaultsStore defaults;
    TrackingManager manager{clock,
                            defaults.preferences(),
                            reportingTo(endpoint.dsn()),
                            folder.filePath(QStringLiteral("data")),
                            recordsFolder,
                            AppDelegate::analyticsFactory({})};
};

// Each case starts tracking twice and expects one log line, so the second start must fail as the
// first did without repeating the reason.
TEST_F(TrackingManagerTest, WithoutAUsableDsnErrorTrackingStaysOffAndTheLogSaysWhyOnce)
{
    const struct {
        const char* name;
        // Without a value the case uses a default ProgramConfiguration, whose DSN was never
        // assigned, rather than one assigned an unusable string.
        std::optional<QByteArray> dsn;
        const char* logged;
    } cases[] = {
        {"no DSN", std::nullopt, "sentryDSN not set in .plist, or String was empty"},
        // Plain http is for loopback hosts only.
        {"unusable DSN", "http://key@reports.example.org/1", "crash reporting stays off: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramConfiguration configuration =
            c.dsn ? reportingTo(QString::fromLatin1(*c.dsn)) : ProgramConfiguration();
        // The configuration enters through the constructor, so each case needs a manager of its
        // own; the fixture's already holds the endpoint's working DSN.
        TrackingManager fresh(clock, defaults.preferences(), configuration, folder.filePath(QStringLiteral("data")),
                              recordsFolder, AppDelegate::analyticsFactory({}));
        LogCapture log;
        fresh.startErrorTracking();
        fresh.startErrorTracking();
        EXPECT_FALSE(fresh.sentryTracker().isRunning());
        EXPECT_EQ(log.count(QString::fromLatin1(c.logged)), 1);
    }
}

// Absence is shown by order: the private lines are logged first and the telemetry error last, so
// if the first event to arrive is the telemetry error, no earlier line became a report. The search
// through the request bodies then covers what might have travelled inside that event.
TEST_F(TrackingManagerTest, TheCrashReportServiceHearsNothingOfTheLightsTheNetworkOrTheHomeFolder)
{
    manager.startErrorTracking();
    ASSERT_TRUE(manager.sentryTracker().isRunning());
    const QString home = QDir::homePath();
    // What the rest of the program logs, even as errors, never reaches the service.
    public_os_log(LogCategory::DeviceInfo, LogLevel::Error, QStringLiteral("Serial      : SN-PRIVATE-42"));
    public_os_log(LogCategory::Bluetooth, LogLevel::Fault, QStringLiteral("joined the network HomeNet-Private"));
    public_os_log(LogCategory::General, LogLevel::Error, home + QStringLiteral("/scenes/mine.js could not be read"));
    // The telemetry modules' own records do, without the home folder.
    TelemetryLogger("TelemetryStore")
        .log(TelemetryLogger::Level::info, QStringLiteral("TelemetryStore initialized with persistent storage at: ") +
                                               home + QStringLiteral("/.local/share/Lumidock/TelemetryStore.sqlite"));
    // The error becomes the event, and the info record before it is expected among that event's
    // breadcrumbs. Logged the other way round, the breadcrumb would not yet exist when the event
    // is made.
    TelemetryLogger("HTTPTransport").log(TelemetryLogger::Level::error, QStringLiteral("Failed to send event"));
    // Ends the test when nothing arrives in time, since first() below must not be called on an
    // empty list.
    ASSERT_TRUE(waitUntil([&] { return !endpoint.requests().isEmpty(); }, 10s));

    // The client sends in order: had a line of the program become a report, it would have come first.
    const Json event = JsonCoding::parse(endpoint.eventPayloads().first()).value_or(Json());
    EXPECT_EQ(event["message"]["formatted"], "Failed to send event");
    const Json& breadcrumbs = event["breadcrumbs"]["values"];
    // Other breadcrumbs may stand beside the expected one, so its position is left open; the dump
    // shows them all on failure.
    EXPECT_TRUE(std::any_of(breadcrumbs.begin(), breadcrumbs.end(), [](const Json& breadcrumb) {
        return breadcrumb["message"] ==
               "TelemetryStore initialized with persistent storage at: ~/.local/share/Lumidock/TelemetryStore.sqlite";
    })) << breadcrumbs.dump();
    for (const HttpRequest& request : endpoint.requests()) {
        // The home folder is sought with a slash behind it, so only paths below it match: for
        // /home/dev the text is /home/dev/, which /home/devices does not contain.
        for (const QByteArray& secret :
             {QByteArrayLiteral("SN-PRIVATE-42"), QByteArrayLiteral("HomeNet-Private"), home.toUtf8() + '/'}) {
            EXPECT_FALSE(request.body.contains(secret)) << secret.toStdString();
        }
    }
}

// The id in the report is compared with the one the manager itself resolves, so both must come
// from the same identity.
TEST_F(TrackingManagerTest, ReportsCarryTheApplicationsDeviceIdAndNeverTheRawMachineId)
{
    manager.startErrorTracking();
    ASSERT_TRUE(manager.sentryTracker().isRunning());
    manager.sentryTracker().track(someError);
    ASSERT_TRUE(waitUntil([&] { return endpoint.requests().size() == 1; }, 10s));

    const Json event = JsonCoding::parse(endpoint.eventPayloads().first()).value_or(Json());
    EXPECT_EQ(event["user"]["id"], manager.resolveIdentity()->deviceId().toStdString());
    EXPECT_EQ(event["exception"]["values"][0]["value"], "it broke");
    EXPECT_FALSE(event["contexts"]["os"]["name"].get<std::string>().empty());
    QFile machineId(QStringLiteral("/etc/machine-id"));
    // A system without this file, or one that does not let it be read, skips the machine id
    // checks; the rest of the test has run by then.
    if (machineId.open(QIODevice::ReadOnly)) {
        // The file's closing newline has to go: with it, the search could miss an id that stands
        // in the body.
        const QByteArray raw = machineId.readAll().trimmed();
        // An empty text is contained in every body, so the check below would fail without saying
        // anything about the id.
        ASSERT_FALSE(raw.isEmpty());
        EXPECT_FALSE(endpoint.requests().first().body.contains(raw));
        EXPECT_FALSE(endpoint.requests().first().body.contains(
            QUuid::fromString(QLatin1String(raw)).toString(QUuid::WithoutBraces).toLatin1()));
    }
}

// Puts a crash record on disk before the start, then switches off while the endpoint is still
// holding its reply, so the record is waiting at the moment it must be removed.
TEST_F(TrackingManagerTest, TheUsersSwitchEndsReportingAndRemovesWaitingCrashRecords)
{
    // The fixture only names this folder; it has to exist before the record can be written into
    // it.
    QDir().mkpath(recordsFolder);
    QFile record(crashRecord());
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("lumidock-crash 1\nsignal 11\nend\n");
    record.close();
    // The endpoint takes in the request but leaves it unanswered, which keeps the first report
    // unfinished until the replies are released below.
    endpoint.setHoldReplies(true);
    manager.startErrorTracking();
    // Nothing has been tracked by hand yet, so this request comes from the start itself.
    ASSERT_TRUE(waitUntil([&] { return endpoint.requests().size() == 1; }, 10s));

    manager.switchOffErrorTracking();
    EXPECT_FALSE(manager.sentryTracker().isRunning());
    EXPECT_FALSE(QFile::exists(crashRecord()));
    endpoint.setHoldReplies(false);
    manager.sentryTracker().track(someError);
    // The wait is meant to run out: for 300 ms the count must stay at 1, although the replies are
    // released and an error was tracked.
    EXPECT_FALSE(waitUntil([&] { return endpoint.requests().size() > 1; }, 300ms));

    // Switched on again, it reports again.
    manager.startErrorTracking();
    ASSERT_TRUE(waitUntil([&] { return endpoint.requests().size() == 2; }, 10s));
}

// The analytics half, with clients that record what they are given.
class TrackingManagerAnalyticsTest : public testing::Test {
protected:
    // The client belongs to the manager, so the pointer is good only until that client is stopped
    // or replaced. The launch time and the id are copies and can be compared after that.
    struct Made {
        TestAnalyticsTracker* client;
        std::chrono::system_clock::time_point launchTime;
        QString distinctId;
    };

    TrackingManager::AnalyticsFactory recordingFactory()
    {
        return [this](std::chrono::system_clock::time_point launchTime, std::shared_ptr<IdentityProviding> identity) {
            auto client = std::make_unique<TestAnalyticsTracker>();
            // The plain pointer is noted before the return hands ownership to the manager.
            made.push_back({client.get(), launchTime, identity->distinctId()});
            return client;
        };
    }

    QTemporaryDir folder;
    ManualClock clock;
    TestDefaultsStore defaults;
    // Declared ahead of the manager because the factory writes into it, so it must exist for as
    // long as the manager does.
    std::vector<Made> made;
    TrackingManager manager{clock,
                            defaults.preferences(),
                            {},
                            folder.filePath(QStringLiteral("data")),
                            folder.filePath(QStringLiteral("crashes")),
                            recordingFactory()};
};

TEST_F(TrackingManagerAnalyticsTest, AStartLinksTheUserToTheDistinctIdAndRegistersTheSettings)
{
    defaults.store().setValue(QStringLiteral("LinkAccessoryControls"), true);
    manager.startAnalytics();

    ASSERT_EQ(made.size(), 1U);
    TestAnalyticsTracker& client = *made.front().client;
    EXPECT_EQ(made.front().launchTime, manager.launchTime());
    EXPECT_EQ(made.front().distinctId, manager.distinctId());
    // The id is optional and is dereferenced in the next check, so the test stops here without
    // one.
    ASSERT_TRUE(manager.cloudKitId());
    EXPECT_EQ(client.identifyCalls(),
              QList<TestAnalyticsTracker::IdentifyCall>({{*manager.cloudKitId(), manager.distinctId()}}));
    // Only the first setting was stored as true. The second was not stored and the third has no
    // updater to ask, and both are expected as false.
    EXPECT_EQ(client.superProperties(),
              (PropertyMap{{QStringLiteral("app_settings_link_accessory_controls"), true},
                           {QStringLiteral("app_settings_auto_switch_off_accessories"), false},
                           {QStringLiteral("app_settings_check_for_updates"), false}}));
}

// No client is started: the properties are asked of the manager directly, with the stored values
// changed between calls.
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
        // The empty function takes away the updater of the row before. Without it the fourth row
        // would still get true from the third row's updater instead of the expected false. The row
        // is captured by value, so the function does not depend on the loop variable.
        manager.setAutomaticUpdateChecks(c.updaterChecks ? std::function<bool()>([c] { return *c.updaterChecks; })
                                                         : std::function<bool()>());
        EXPECT_EQ(manager.appSettingsProperties(),
                  (PropertyMap{{QStringLiteral("app_settings_link_accessory_controls"), c.linked},
                               {QStringLiteral("app_settings_auto_switch_off_accessories"), c.switchOff},
                               {QStringLiteral("app_settings_check_for_updates"), c.updaterChecks.value_or(false)}}));
    }
}

// The second start finds a running client and leaves it alone, so the user is not identified twice
// either.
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
    // Reads only the copied launch times, since the first client has been replaced. A new client
    // gets the same launch time as the old one.
    EXPECT_EQ(made.back().launchTime, made.front().launchTime);
}

TEST_F(TrackingManagerAnalyticsTest, EventsReachOnlyARunningAnalyticsClient)
{
    manager.trackScreenView(QStringLiteral("preferences"));
    manager.startAnalytics();
    manager.trackScreenView(QStringLiteral("accessorySettings"));
    const QList<TestAnalyticsTracker::CapturedEvent> events = made.front().client->capturedEvents();
    // One event, not two: the view tracked before the start was dropped, not kept for the client
    // that came later.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.front().eventName, QStringLiteral("screen_view"));
    EXPECT_EQ(events.front().properties, (PropertyMap{{QStringLiteral("screen_name"), "accessorySettings"}}));

    manager.stopAnalytics();
    EXPECT_EQ(manager.ledgerix(), nullptr);
    manager.track(std::make_shared<ScreenViewEvent>(QStringLiteral("preferences")));
    // A second stop, with no client left, must do no harm.
    manager.stopAnalytics();
    manager.startAnalytics();
    ASSERT_EQ(made.size(), 2U);
    // The new client holds nothing, so the event tracked while analytics was stopped was not saved
    // up for it.
    EXPECT_TRUE(made.back().client->capturedEvents().isEmpty());
}

TEST_F(TrackingManagerAnalyticsTest, AStopAnswersOnceTheClientHasEndedAndASwitchOffIsFinal)
{
    manager.startAnalytics();
    manager.trackScreenView(QStringLiteral("preferences"));
    bool stopped = false;
    manager.stopAnalytics([&stopped] { stopped = true; });
    EXPECT_EQ(manager.ledgerix(), nullptr);
    // A stop is no switch-off; the client is released once it has answered.
    EXPECT_FALSE(made.back().client->wasSwitchedOff());
    // The manager lets go of the client at once, but the answer comes later and not from within
    // the call.
    EXPECT_FALSE(stopped);
    ASSERT_TRUE(waitUntil([&stopped] { return stopped; }));

    // Switched off and at once on again: the new client starts only once the old one has dropped what it held.
    manager.startAnalytics();
    ASSERT_EQ(made.size(), 2U);
    bool switchedOff = false;
    manager.switchOffAnalytics([&switchedOff] { switchedOff = true; });
    EXPECT_TRUE(made.back().client->wasSwitchedOff());
    manager.startAnalytics();
    // The start is held back while the old client is still ending, so the count stays at 2 until
    // the switch-off has answered and then becomes 3.
    EXPECT_EQ(made.size(), 2U);
    ASSERT_TRUE(waitUntil([&switchedOff] { return switchedOff; }));
    ASSERT_EQ(made.size(), 3U);
    EXPECT_EQ(manager.ledgerix(), made.back().client);

    // A start that waits is dropped by a switch-off that comes before it could run.
    manager.switchOffAnalytics();
    manager.startAnalytics();
    manager.switchOffAnalytics();
    // The start between the two switch-offs must not take effect late, so the count has to stay at
    // 3 for the whole wait.
    EXPECT_FALSE(waitUntil([this] { return made.size() > 3U; }, 300ms));
}

// The program's own opt-out, with the real client and an ingestion endpoint on loopback.
TEST(TrackingManagerOptOutTest, WhatWasRecordedBeforeAnOptOutIsNeverSent)
{
    FakeIngestionServer server;
    // Down from the beginning, so the first session's events cannot be delivered and collect in
    // the store.
    server.setDown(true);
    ProgramConfiguration configuration;
    configuration.ledgerixTrackingURL = server.urlTemplate();
    configuration.ledgerixAPIKey = QString::fromUtf8(FakeIngestionServer::apiKey);
    configuration.ledgerixSecret = QString::fromUtf8(FakeIngestionServer::secret);
    QTemporaryDir folder;
    ManualClock clock;
    TestDefaultsStore defaults;
    // The clients are timed by the test's clock, which stands still: a stop's bound for its delivery never runs out
    // however slowly the build runs, so the last stop delivers all that the second session recorded.
    TrackingManager manager(
        clock, defaults.preferences(), configuration, folder.filePath(QStringLiteral("data")),
        folder.filePath(QStringLiteral("crashes")),
        [&clock, &configuration](std::chrono::system_clock::time_point launchTime,
                                 std::shared_ptr<IdentityProviding> identity) -> std::unique_ptr<AnalyticsTracking> {
            return LedgerixSetup::createStartedClient(clock, configuration, PropertyValue::Date(launchTime),
                                                      std::move(identity));
        });
    // Opens the store's file anew at each call, so every count shows what is on disk at that
    // moment, separately from the client's own store object.
    const auto stored = [] {
        TelemetryStore store(QDir(TelemetryStore::storageDirectory(QLatin1String(LedgerixSetup::package), false))
                                 .filePath(QLatin1String(TelemetryStore::fileName)),
                             TelemetryStore::defaultMaxEvents);
        return store.eventCount();
    };

    LogCapture log;
    manager.startAnalytics();
    manager.trackScreenView(QStringLiteral("before"));
    // The session's start and the screen, kept while the endpoint is away and the client backs off.
    ASSERT_TRUE(waitUntil([&log] { return log.count(QStringLiteral("(attempt 1). Will retry in 2s.")) == 1; }));
    // Without at least two stored events the later count of 0 would prove nothing about the
    // switch-off.
    ASSERT_TRUE(waitUntil([&stored] { return stored() >= 2; }));
    // The endpoint is reachable again before the opt-out, so an event that slipped through would
    // arrive and be seen below.
    server.setDown(false);
    bool switchedOff = false;
    manager.switchOffAnalytics([&switchedOff] { switchedOff = true; });
    ASSERT_TRUE(waitUntil([&switchedOff] { return switchedOff; }));
    EXPECT_EQ(stored(), 0);

    manager.startAnalytics();
    manager.trackScreenView(QStringLiteral("after"));
    bool stopped = false;
    manager.stopAnalytics([&stopped] { stopped = true; });
    ASSERT_TRUE(waitUntil([&stopped] { return stopped; }));
    // Only the second session is reported, at its start and its end; the switched-off one never.
    QStringList screens;
    QStringList sessions;
    for (const FakeIngestionServer::Received& event : server.received()) {
        // The prefix takes in each kind of session event. Had the first session leaked its start,
        // the list would hold $session_start twice and differ from the expected pair.
        if (event.eventName.startsWith(QLatin1String("$session"))) {
            sessions.append(event.eventName);
        }
        if (event.eventName == QStringLiteral("screen_view")) {
            // An event without a screen name adds an empty entry, which makes the comparison fail
            // instead of passing unnoticed.
            screens.append(QString::fromStdString(event.properties.value("screen_name", std::string())));
        }
    }
    EXPECT_EQ(screens, QStringList{QStringLiteral("after")});
    EXPECT_EQ(sessions, (QStringList{QStringLiteral("$session_start"), QStringLiteral("$session_end")}));
    EXPECT_TRUE(server.problems().isEmpty()) << server.problems().join(u'\n').toStdString();
}

// With an empty configuration the factory yields no client, so starting, tracking and stopping all
// have to work with none.
TEST(TrackingManagerWithoutAnalyticsTest, WithoutAClientNothingIsTrackedAndNothingFails)
{
    QTemporaryDir folder;
    ManualClock clock;
    TestDefaultsStore defaults;
    TrackingManager manager(clock, defaults.preferences(), {}, folder.filePath(QStringLiteral("data")),
                            folder.filePath(QStringLiteral("crashes")), AppDelegate::analyticsFactory({}));
    manager.startAnalytics();
    EXPECT_EQ(manager.ledgerix(), nullptr);
    manager.trackScreenView(QStringLiteral("preferences"));
    manager.stopAnalytics();
    // The identity is resolved all the same.
    EXPECT_FALSE(manager.distinctId().isEmpty());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
