// The real program's telemetry against an ingestion endpoint and a crash-report endpoint on loopback (the first checks
// every request's signature): what it sends when configured, that it sends nothing when the user opted out or the
// deployment values are missing, that its end on SIGTERM delivers the session's end, that a failed request is
// delivered again exactly once, that what a stalled endpoint did not take waits in the store for the next run, and that
// a crash is reported by the next run for the installation's device. A simulated light, announced through the private
// avahi-daemon (tests/support/netns/with-private-avahi.sh), gives the program a light to report.

#include "tests/e2e/EndToEndTimes.h"
#include "tests/e2e/LumidockProcess.h"
#include "tests/support/ingestion/FakeIngestionServer.h"
#include "tests/support/netns/LightNetwork.h"
#include "tests/support/sentry/FakeSentryEndpoint.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include <signal.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

using namespace EndToEndTimes;

const QString trackingUrlName = QStringLiteral("LEDGERIX_TRACKING_URL");
const QString apiKeyName = QStringLiteral("LEDGERIX_API_KEY");
const QString secretName = QStringLiteral("LEDGERIX_SECRET");

const QString sessionStart = QStringLiteral("$session_start");
const QString sessionEnd = QStringLiteral("$session_end");
const QString deviceInitialized = QStringLiteral("device_initialized");

// How many events of the name the endpoint accepted.
qsizetype countOf(const QList<FakeIngestionServer::Received>& events, const QString& name)
{
    return std::count_if(events.cbegin(), events.cend(), [&name](const FakeIngestionServer::Received& event) {
        return event.eventName == name && event.status == 200;
    });
}

// The "distinct_id"s the events carried: the installation's one id, kept from launch to launch.
QSet<QString> distinctIds(const QList<FakeIngestionServer::Received>& events)
{
    QSet<QString> ids;
    for (const FakeIngestionServer::Received& event : events) {
        ids.insert(QString::fromStdString(event.properties.value("distinct_id", std::string())));
    }
    return ids;
}

class AnalyticsEndToEndTest : public ::testing::Test {
protected:
    static constexpr int lightNumber = 31;

    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("LUMIDOCK_PRIVATE_AVAHI")) {
            GTEST_SKIP() << "needs a private avahi-daemon: run as root through "
                            "tests/support/netns/with-private-avahi.sh (CTest: test_end_to_end_private_daemon_*)";
        }
        ASSERT_TRUE(m_network.add({.number = lightNumber, .product = QStringLiteral("Vantor")}))
            << m_network.errorString().toStdString();
        ASSERT_TRUE(m_network.waitUntilAnnounced(announceTimeout)) << m_network.errorString().toStdString();
        // Whatever the test's own environment holds, the program sees only the values a case gives it.
        for (const QString& name : {trackingUrlName, apiKeyName, secretName}) {
            m_program.setEnvironmentValue(name, std::nullopt);
        }
    }

    void configureCrashReports()
    {
        m_program.setEnvironmentValue(QStringLiteral("SENTRY_DSN"), m_crashReports.dsn());
        m_program.setEnvironmentValue(QStringLiteral("SENTRY_ENVIRONMENT"), QStringLiteral("testing"));
    }

    void configureAnalytics()
    {
        m_program.setEnvironmentValue(trackingUrlName, m_server.urlTemplate());
        m_program.setEnvironmentValue(apiKeyName, QString::fromUtf8(FakeIngestionServer::apiKey));
        m_program.setEnvironmentValue(secretName, QString::fromUtf8(FakeIngestionServer::secret));
    }

    // Waits until the program has initialised the light (it logs the light's details then).
    ::testing::AssertionResult lightInitialised() const
    {
        const QString serial = QStringLiteral("Serial: %1, ").arg(m_network.light(lightNumber).serialNumber());
        if (waitUntil([this, &serial] { return m_program.logText().contains(serial); }, programTimeout)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the light was not initialised; the program wrote:\n"
                                             << m_program.output().toStdString();
    }

    // Waits until the endpoint accepted `runs` session starts and as many events of the initialised light.
    ::testing::AssertionResult launchEventsAccepted(qsizetype runs) const
    {
        if (waitUntil(
                [this, runs] {
                    return countOf(m_server.received(), sessionStart) == runs &&
                           countOf(m_server.received(), deviceInitialized) == runs;
                },
                programTimeout)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "received " << receivedWithStatus().join(u',').toStdString() << "; the program wrote:\n"
               << m_program.output().toStdString();
    }

    bool receivedWithin(std::chrono::milliseconds limit)
    {
        return waitUntil([this] { return !m_server.received().isEmpty(); }, limit);
    }

    // SIGTERM ends the program in time and normally.
    void terminate()
    {
        const std::optional<int> exitCode = m_program.terminate(terminationTimeout);
        ASSERT_TRUE(exitCode.has_value()) << m_program.errorString().toStdString();
        EXPECT_EQ(*exitCode, 0) << m_program.output().toStdString();
    }

    // The crash reports received. A slow program (a sanitizer build) may also report a hang, which is not a crash.
    QList<QJsonObject> crashReports() const
    {
        QList<QJsonObject> reports;
        for (const QByteArray& payload : m_crashReports.eventPayloads()) {
            const QJsonObject report = QJsonDocument::fromJson(payload).object();
            if (report.value(QStringLiteral("level")).toString() == QStringLiteral("fatal")) {
                reports.append(report);
            }
        }
        return reports;
    }

    // The names of the events received, each with the status it was answered with.
    QStringList receivedWithStatus() const
    {
        QStringList events;
        for (const FakeIngestionServer::Received& event : m_server.received()) {
            events.append(QStringLiteral("%1 (%2)").arg(event.eventName).arg(event.status));
        }
        return events;
    }

    LightNetwork m_network;
    FakeIngestionServer m_server;
    FakeSentryEndpoint m_crashReports;
    LumidockProcess m_program;
};

TEST_F(AnalyticsEndToEndTest, ConfiguredProgramSendsSignedSessionAndLightEvents)
{
    configureAnalytics();
    ASSERT_TRUE(m_program.start()) << m_program.errorString().toStdString();

    ASSERT_TRUE(launchEventsAccepted(1));
    terminate();

    // Every request went to /vldm/track with the key, signed with the secret over its body and timestamp.
    EXPECT_EQ(m_server.problems(), QStringList());
    const QStringList ids = m_server.acceptedInsertIds();
    EXPECT_EQ(ids.size(), m_server.received().size());
    const QSet<QString> installation = distinctIds(m_server.received());
    EXPECT_EQ(installation.size(), 1);
    EXPECT_FALSE(installation.contains(QString()));
    EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size()) << ids.join(u',').toStdString();
}

TEST_F(AnalyticsEndToEndTest, SigtermDeliversTheEndOfTheSessionBeforeTheProgramEnds)
{
    configureAnalytics();
    ASSERT_TRUE(m_program.start()) << m_program.errorString().toStdString();
    ASSERT_TRUE(launchEventsAccepted(1));
    terminate();

    // Delivered by this run, not left for the next one.
    ASSERT_EQ(countOf(m_server.received(), sessionEnd), 1) << receivedWithStatus().join(u',').toStdString();
    const auto end =
        std::find_if(m_server.received().cbegin(), m_server.received().cend(),
                     [](const FakeIngestionServer::Received& event) { return event.eventName == sessionEnd; });
    EXPECT_EQ(end->properties.value("was_unexpected", true), false);
    EXPECT_GT(end->properties.value("session_duration_ms", qint64(0)), 0);
    EXPECT_EQ(m_server.problems(), QStringList());

    // The session was reported once: the next run has no earlier session to report.
    ASSERT_TRUE(m_program.start()) << m_program.errorString().toStdString();
    ASSERT_TRUE(launchEventsAccepted(2));
    terminate();
    EXPECT_EQ(countOf(m_server.received(), sessionEnd), 2) << receivedWithStatus().join(u',').toStdString();
}

TEST_F(AnalyticsEndToEndTest, AnEventTheEndpointFailedIsDeliveredOnceLater)
{
    configureAnalytics();
    m_server.queueReply({500, QByteArrayLiteral("try again")});
    ASSERT_TRUE(m_program.start()) << m_program.errorString().toStdString();
    ASSERT_TRUE(lightInitialised());
    ASSERT_TRUE(receivedWithin(programTimeout)) << m_program.output().toStdString();
    const QString failed = m_server.received().front().insertId;
    EXPECT_EQ(m_server.received().front().status, 500);
    // The stop delivers what waits once the back-off is over; inside it, the next run does.
    terminate();
    // The next run's first delivery fails too: it is sent again when its back-off ends, whether more events come or
    // not, so that the run delivers its launch events.
    m_server.queueReply({500, QByteArrayLiteral("try again")});
    ASSERT_TRUE(m_program.start()) << m_program.errorString().toStdString();
    ASSERT_TRUE(launchEventsAccepted(2));
    terminate();

    const QStringList accepted = m_server.acceptedInsertIds();
    EXPECT_EQ(accepted.count(failed), 1) << receivedWithStatus().join(u',').toStdString();
    EXPECT_EQ(QSet<QString>(accepted.cbegin(), accepted.cend()).size(), accepted.size())
        << receivedWithStatus().join(u',').toStdString();
    // Each run's session ends once, whichever run delivered it.
    EXPECT_EQ(countOf(m_server.received(), sessionEnd), 2) << receivedWithStatus().join(u',').toStdString();
    EXPECT_EQ(m_server.problems(), QStringList());
}

TEST_F(AnalyticsEndToEndTest, ACrashIsReportedByTheNextRunForTheInstallationsDevice)
{
    configureAnalytics();
    configureCrashReports();
    ASSERT_TRUE(m_program.start()) << m_program.errorString().toStdString();
    ASSERT_TRUE(launchEventsAccepted(1));
    // What the events say of the installation's device ("$identify" carries no device).
    const auto start =
        std::find_if(m_server.received().cbegin(), m_server.received().cend(),
                     [](const FakeIngestionServer::Received& event) { return event.eventName == sessionStart; });
    const std::string deviceId = start->properties.value("$device_id", std::string());
    ASSERT_FALSE(deviceId.empty());

    ::kill(static_cast<pid_t>(m_program.processId()), SIGSEGV);
    ASSERT_TRUE(waitUntil([this] { return !m_program.isRunning(); }, programTimeout));
    EXPECT_TRUE(crashReports().isEmpty());

    ASSERT_TRUE(m_program.start()) << m_program.errorString().toStdString();
    ASSERT_TRUE(waitUntil([this] { return !crashReports().isEmpty(); }, programTimeout))
        << m_program.output().toStdString();
    terminate();
    const QList<QJsonObject> reports = crashReports();
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(
        reports.front().value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString().toStdString(),
        deviceId)
        << QJsonDocument(reports.front()).toJson().toStdString();
}

TEST_F(AnalyticsEndToEndTest, OptedOutProgramSendsNothing)
{
    configureAnalytics();
    ASSERT_TRUE(m_program.start({{QStringLiteral("velbrinTrackingDisabled"), true}}))
        << m_program.errorString().toStdString();

    ASSERT_TRUE(lightInitialised());
    EXPECT_FALSE(receivedWithin(quietTime));
    terminate();
    EXPECT_TRUE(m_server.received().isEmpty());
}

TEST_F(AnalyticsEndToEndTest, ProgramWithoutCompleteConfigurationRunsAndSendsNothing)
{
    struct Case {
        const char* name;
        QStringList given;
        const char* missing;
    };
    const Case cases[] = {
        {"no value", {}, "ledgerixTrackingURL"},
        {"no secret", {trackingUrlName, apiKeyName}, "ledgerixSecret"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        configureAnalytics();
        for (const QString& name : {trackingUrlName, apiKeyName, secretName}) {
            if (!test.given.contains(name)) {
                m_program.setEnvironmentValue(name, std::nullopt);
            }
        }
        // The run before wrote the same light's lines: without its log, the waits below wait for this run.
        QFile::remove(m_program.logFilePath());
        ASSERT_TRUE(m_program.start()) << m_program.errorString().toStdString();

        ASSERT_TRUE(lightInitialised());
        EXPECT_FALSE(receivedWithin(quietTime));
        EXPECT_TRUE(
            m_program.logText().contains(QStringLiteral("%1 not set in .plist, or String was empty; analytics is off")
                                             .arg(QLatin1String(test.missing))))
            << m_program.logText().toStdString();
        terminate();
        EXPECT_TRUE(m_server.received().isEmpty());
    }
}

TEST_F(AnalyticsEndToEndTest, WhatAStalledEndpointDidNotTakeIsDeliveredOnceByTheNextRun)
{
    configureAnalytics();
    m_server.setStalled(true);
    ASSERT_TRUE(m_program.start()) << m_program.errorString().toStdString();
    ASSERT_TRUE(lightInitialised());
    ASSERT_TRUE(receivedWithin(programTimeout)) << m_program.output().toStdString();
    // The endpoint holds the request: SIGTERM still ends the program in time.
    terminate();
    QStringList firstRun;
    for (const FakeIngestionServer::Received& event : m_server.received()) {
        EXPECT_EQ(event.status, 0);
        firstRun.append(event.insertId);
    }

    m_server.setStalled(false);
    ASSERT_TRUE(m_program.start()) << m_program.errorString().toStdString();
    // Both runs' launch and light events arrive: the first run's from the store.
    ASSERT_TRUE(launchEventsAccepted(2));
    terminate();

    EXPECT_EQ(m_server.problems(), QStringList());
    const QStringList accepted = m_server.acceptedInsertIds();
    for (const QString& id : firstRun) {
        EXPECT_EQ(accepted.count(id), 1) << id.toStdString();
    }
    EXPECT_EQ(QSet<QString>(accepted.cbegin(), accepted.cend()).size(), accepted.size())
        << accepted.join(u',').toStdString(); // Both runs speak for the same installation.
    EXPECT_EQ(distinctIds(m_server.received()).size(), 1);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
