#include "tests/support/telemetry/TestErrorTracker.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Clock = std::chrono::system_clock;

TrackedError errorOfType(const char* typeName, const char* description)
{
    return TrackedError{QString::fromLatin1(typeName), QString::fromLatin1(description), QString::fromLatin1(typeName),
                        1};
}

TEST(TestErrorTracker, RecordsErrorsWithTheirTimeOfRecordingAndFindsThemByType)
{
    Clock::time_point now{std::chrono::seconds(1000)};
    TestErrorTracker tracker([&now] { return now; });

    tracker.track(errorOfType("TrackingError", "first"));
    now += std::chrono::seconds(5);
    tracker.track(errorOfType("TransportError", "second"),
                  ErrorContext({}, {{QStringLiteral("attempt"), 2}}, ErrorLevel::error));
    tracker.track(errorOfType("TrackingError", "third"));

    EXPECT_EQ(tracker.errorCount(), 3);
    const auto tracking = tracker.errors(QStringLiteral("TrackingError"));
    ASSERT_EQ(tracking.size(), 2);
    EXPECT_EQ(tracking[0].error.localizedDescription, QStringLiteral("first"));
    EXPECT_EQ(tracking[0].timestamp, Clock::time_point{std::chrono::seconds(1000)});
    EXPECT_EQ(tracking[1].error.localizedDescription, QStringLiteral("third"));
    EXPECT_TRUE(tracker.errors(QStringLiteral("NoSuchError")).isEmpty());
    ASSERT_TRUE(tracker.lastError());
    EXPECT_EQ(tracker.lastError()->error.localizedDescription, QStringLiteral("third"));
    ASSERT_TRUE(tracker.capturedErrors()[1].context);
    EXPECT_EQ(tracker.capturedErrors()[1].timestamp, Clock::time_point{std::chrono::seconds(1005)});
}

TEST(TestErrorTracker, MessagesAreNotRecordedAndResetStartsOver)
{
    TestErrorTracker tracker;
    tracker.captureMessage(QStringLiteral("note"), ErrorLevel::info, {}, std::nullopt);
    tracker.addBreadcrumb(QStringLiteral("opened"), QStringLiteral("ui"), ErrorLevel::debug);
    tracker.setUser(QStringLiteral("someone"));
    tracker.setRunning(false);
    tracker.track(errorOfType("TrackingError", "only"));

    EXPECT_EQ(tracker.errorCount(), 1);
    EXPECT_EQ(tracker.capturedBreadcrumbs(),
              (QList<RecordedBreadcrumb>{{QStringLiteral("opened"), QStringLiteral("ui"), ErrorLevel::debug}}));
    EXPECT_EQ(tracker.currentUserId(), QStringLiteral("someone"));
    EXPECT_FALSE(tracker.isRunning());

    tracker.reset();
    EXPECT_EQ(tracker.errorCount(), 0);
    EXPECT_FALSE(tracker.lastError());
    EXPECT_TRUE(tracker.capturedBreadcrumbs().isEmpty());
    EXPECT_FALSE(tracker.currentUserId());
    EXPECT_TRUE(tracker.isRunning());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
