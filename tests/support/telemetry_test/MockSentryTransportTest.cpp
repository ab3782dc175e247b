#include "tests/support/telemetry/MockSentryTransport.h"
#include "telemetry/crash/SentryConfiguration.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TrackedError someError()
{
    return TrackedError{QStringLiteral("TrackingError"), QStringLiteral("the store is full"),
                        QStringLiteral("TrackingError"), 2};
}

TEST(MockSentryTransport, LogsTheDsnsHostButNeverItsKey)
{
    const char* const dsns[] = {
        "https://k3y5ecret:s3cr3tpart@reports.example.org/42",
        "http://k3y5ecret@reports.example.org/42", // refused: plain http off the machine
        "k3y5ecret",
    };
    for (const char* dsn : dsns) {
        LogCapture log;
        MockSentryTransport transport;
        transport.start(SentryConfiguration{QString::fromLatin1(dsn), QStringLiteral("staging"), false, 1.0F});

        ASSERT_EQ(log.count(QStringLiteral("[MockSentry] Started with DSN host: ")), 1) << dsn;
        EXPECT_EQ(log.count(QStringLiteral("environment: staging")), 1) << dsn;
        EXPECT_EQ(log.count(QStringLiteral("k3y5ecret")), 0) << dsn;
        EXPECT_EQ(log.count(QStringLiteral("s3cr3tpart")), 0) << dsn;
    }
    LogCapture log;
    MockSentryTransport transport;
    transport.start(SentryConfiguration{QStringLiteral("https://k3y5ecret@reports.example.org/42"),
                                        QStringLiteral("staging"), false, 1.0F});
    EXPECT_EQ(log.count(QStringLiteral("DSN host: reports.example.org, environment: staging")), 1);
}

TEST(MockSentryTransport, RecordsErrorsBreadcrumbsAndTheUser)
{
    LogCapture log;
    MockSentryTransport transport;
    const ErrorContext context({{QStringLiteral("serial"), QStringLiteral("CW12")}}, {}, ErrorLevel::warning);

    transport.capture(someError(), context);
    transport.capture(someError(), std::nullopt);
    transport.addBreadcrumb(QStringLiteral("opened"), QStringLiteral("ui"), ErrorLevel::info);
    transport.setUser(QStringLiteral("device-hash"));

    const auto errors = transport.capturedErrors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].error, someError());
    ASSERT_TRUE(errors[0].context);
    EXPECT_EQ(errors[0].context->tags, context.tags);
    EXPECT_FALSE(errors[1].context);
    EXPECT_EQ(transport.breadcrumbs(),
              (QList<RecordedBreadcrumb>{{QStringLiteral("opened"), QStringLiteral("ui"), ErrorLevel::info}}));
    EXPECT_EQ(transport.currentUserId(), QStringLiteral("device-hash"));
    EXPECT_EQ(log.count(QStringLiteral(
                  "[MockSentry] Captured error: the store is full, context: level: warning, tags: [serial: CW12]")),
              1);
    EXPECT_EQ(log.count(QStringLiteral("[MockSentry] Captured error: the store is full, context: none")), 1);
    EXPECT_EQ(log.count(QStringLiteral("[MockSentry] Breadcrumb [ui/info]: opened")), 1);

    transport.clearUser();
    EXPECT_FALSE(transport.currentUserId());
    transport.setUser(QStringLiteral("again"));
    transport.reset();
    EXPECT_TRUE(transport.capturedErrors().isEmpty());
    EXPECT_TRUE(transport.breadcrumbs().isEmpty());
    EXPECT_FALSE(transport.currentUserId());
}

TEST(MockSentryTransport, AMessageIsLoggedAsWrittenAndNotRecorded)
{
    LogCapture log;
    MockSentryTransport transport;
    const QList<TrackingAttachment> attachments{
        TrackingAttachment(QByteArray("a"), QStringLiteral("a.txt"), QStringLiteral("text/plain")),
        TrackingAttachment(QByteArray("b"), QStringLiteral("b.txt"), QStringLiteral("text/plain"))};

    transport.captureMessage(QStringLiteral("100%1 done"), ErrorLevel::warning, attachments, std::nullopt);

    EXPECT_EQ(log.count(QStringLiteral("[MockSentry] Message [warning]: 100%1 done, attachments: 2")), 1);
    EXPECT_TRUE(transport.capturedErrors().isEmpty());
    EXPECT_TRUE(transport.breadcrumbs().isEmpty());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
