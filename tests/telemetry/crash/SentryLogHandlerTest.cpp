#include "telemetry/crash/SentryLogHandler.h"
#include "foundation/logging/Logger.h"
#include "telemetry/core/TelemetryLogger.h"
#include "telemetry/crash/BreadcrumbBuffer.h"
#include "tests/support/FakeCrashReportClient.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Level = SentryLogHandler::Level;

const std::chrono::system_clock::time_point someTime{std::chrono::seconds(1'700'000'000)};

class SentryLogHandlerTest : public ::testing::Test {
protected:
    FakeCrashReportClient client;
    BreadcrumbBuffer buffer;
    SentryLogHandler handler{QStringLiteral("com.velbrin.telemetry.Test"), client, buffer};

    void log(Level level, const QString& message) { handler.log(level, message, std::nullopt, someTime); }
};

TEST_F(SentryLogHandlerTest, KeepsTheFirstHundredBeforeTheStartAndHandsThemOverFirst)
{
    for (int i = 0; i < 150; ++i) {
        log(Level::info, QString::number(i));
    }
    EXPECT_TRUE(client.breadcrumbs().isEmpty());

    client.setEnabled(true);
    log(Level::info, QStringLiteral("after"));

    const QList<Breadcrumb> received = client.breadcrumbs();
    ASSERT_EQ(received.size(), 101);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(received[i].message, QString::number(i));
    }
    EXPECT_EQ(received.last().message, QStringLiteral("after"));
    EXPECT_EQ(received.last().category, QStringLiteral("com.velbrin.telemetry.Test"));
    EXPECT_EQ(received.last().timestamp, someTime);
}

TEST_F(SentryLogHandlerTest, MapsLevelsAndReportsOnlyErrorsAndCriticalsAsEvents)
{
    struct Case {
        Level level;
        ErrorLevel breadcrumb;
        std::optional<ErrorLevel> event;
    };
    const Case cases[] = {
        {Level::trace, ErrorLevel::debug, std::nullopt},         {Level::debug, ErrorLevel::debug, std::nullopt},
        {Level::info, ErrorLevel::info, std::nullopt},           {Level::notice, ErrorLevel::info, std::nullopt},
        {Level::warning, ErrorLevel::warning, std::nullopt},     {Level::error, ErrorLevel::error, ErrorLevel::error},
        {Level::critical, ErrorLevel::fatal, ErrorLevel::fatal},
    };
    client.setEnabled(true);
    for (const Case& c : cases) {
        const auto eventsBefore = client.events().size();
        log(c.level, QStringLiteral("record"));
        EXPECT_EQ(client.breadcrumbs().last().level, c.breadcrumb) << static_cast<int>(c.level);
        if (!c.event) {
            EXPECT_EQ(client.events().size(), eventsBefore) << static_cast<int>(c.level);
            continue;
        }
        ASSERT_EQ(client.events().size(), eventsBefore + 1) << static_cast<int>(c.level);
        const SentryEvent event = client.events().last();
        EXPECT_EQ(event.level, *c.event);
        EXPECT_EQ(event.message, QStringLiteral("record"));
        EXPECT_EQ(event.logger, QStringLiteral("com.velbrin.telemetry.Test"));
    }
}

TEST_F(SentryLogHandlerTest, AnErrorBeforeTheStartStaysABreadcrumb)
{
    log(Level::error, QStringLiteral("early failure"));
    client.setEnabled(true);
    log(Level::info, QStringLiteral("started"));

    EXPECT_TRUE(client.events().isEmpty());
    ASSERT_EQ(client.breadcrumbs().size(), 2);
    EXPECT_EQ(client.breadcrumbs().first().message, QStringLiteral("early failure"));
    EXPECT_EQ(client.breadcrumbs().first().level, ErrorLevel::error);
}

TEST_F(SentryLogHandlerTest, AfterTheFlushRecordsWhileDisabledAreLost)
{
    client.setEnabled(true);
    log(Level::info, QStringLiteral("first"));
    client.setEnabled(false);
    log(Level::info, QStringLiteral("while off"));
    client.setEnabled(true);
    log(Level::info, QStringLiteral("back"));

    const QList<Breadcrumb> received = client.breadcrumbs();
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0].message, QStringLiteral("first"));
    EXPECT_EQ(received[1].message, QStringLiteral("back"));
}

TEST_F(SentryLogHandlerTest, OnlyTheRecordsMetadataBecomesData)
{
    handler.setMetadataValue(QStringLiteral("handler"), QStringLiteral("own"));
    EXPECT_EQ(handler.metadataValue(QStringLiteral("handler")), QStringLiteral("own"));
    client.setEnabled(true);

    log(Level::info, QStringLiteral("plain"));
    handler.log(Level::info, QStringLiteral("with"),
                SentryLogHandler::Metadata{{QStringLiteral("serial"), QStringLiteral("CW12")}}, someTime);

    const QList<Breadcrumb> received = client.breadcrumbs();
    ASSERT_EQ(received.size(), 2);
    EXPECT_TRUE(received[0].data.isEmpty());
    EXPECT_EQ(received[1].data, (QMap<QString, QString>{{QStringLiteral("serial"), QStringLiteral("CW12")}}));

    handler.setMetadataValue(QStringLiteral("handler"), std::nullopt);
    EXPECT_FALSE(handler.metadataValue(QStringLiteral("handler")));
}

// Loggers on several threads race the one that starts the client: every breadcrumb arrives at most once, and none
// added while collecting is lost unless the buffer was full.
TEST_F(SentryLogHandlerTest, RacingLoggersHandEachBreadcrumbOverAtMostOnce)
{
    constexpr int threads = 4;
    constexpr int perThread = 200;
    std::vector<std::thread> loggers;
    for (int t = 0; t < threads; ++t) {
        loggers.emplace_back([this, t] {
            for (int i = 0; i < perThread; ++i) {
                if (t == 0 && i == perThread / 2) {
                    client.setEnabled(true);
                }
                log(Level::info, QStringLiteral("%1-%2").arg(t).arg(i));
            }
        });
    }
    for (std::thread& thread : loggers) {
        thread.join();
    }

    QSet<QString> seen;
    for (const Breadcrumb& breadcrumb : client.breadcrumbs()) {
        EXPECT_FALSE(seen.contains(breadcrumb.message)) << breadcrumb.message.toStdString();
        seen.insert(breadcrumb.message);
    }
    // Thread 0's second half comes after the start, so it all reaches the client directly.
    for (int i = perThread / 2; i < perThread; ++i) {
        EXPECT_TRUE(seen.contains(QStringLiteral("0-%1").arg(i))) << i;
    }
}

TEST(SentryLogHandlerInTelemetryLog, HearsOnlyTheTelemetryRecordsWithoutTheHomeFolder)
{
    FakeCrashReportClient client;
    BreadcrumbBuffer buffer;
    client.setEnabled(true);
    const QString home = QStringLiteral("/home/erika");
    const int token = SentryLogHandler::installInTelemetryLog(client, buffer, home);
    const TelemetryLogger store("TelemetryStore");
    store.log(TelemetryLogger::Level::debug, QStringLiteral("below the level"));
    store.log(TelemetryLogger::Level::info,
              QStringLiteral("opened ") + home + QStringLiteral("/.local/share/a.sqlite"));
    store.log(TelemetryLogger::Level::error, QStringLiteral("could not write"));
    // The program's own lines name lights, networks and the user's files: none of them reaches the client.
    public_os_log(LogCategory::DeviceInfo, LogLevel::Error, QStringLiteral("light SN-1234 lost, Wi-Fi HomeNet"));
    public_os_log(LogCategory::Network, LogLevel::Fault, QStringLiteral("fault"));
    TelemetryLogger::removeHandler(token);
    store.log(TelemetryLogger::Level::error, QStringLiteral("after removal"));

    const QList<Breadcrumb> received = client.breadcrumbs();
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0].message, QStringLiteral("opened ~/.local/share/a.sqlite"));
    EXPECT_EQ(received[0].category, QStringLiteral("com.velbrin.telemetry.TelemetryStore"));
    EXPECT_EQ(received[0].level, ErrorLevel::info);
    EXPECT_TRUE(received[0].data.isEmpty());
    EXPECT_EQ(received[1].level, ErrorLevel::error);
    ASSERT_EQ(client.events().size(), 1);
    EXPECT_EQ(client.events()[0].message, QStringLiteral("could not write"));
    EXPECT_EQ(client.events()[0].logger, QStringLiteral("com.velbrin.telemetry.TelemetryStore"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
