/*
 * Drives a SentryTracker through start and stop against mock transports, then checks the
 * ErrorDeduplicator alone. Errors and messages tracked before a start wait in separate queues,
 * which the start plays into the transport. The fixture's start() hands over a transport the test
 * keeps a reference to, while a plain tracker.start() falls back on the factory given at
 * construction, whose calls are counted.
 */
#include "telemetry/crash/SentryTracker.h"

#include "tests/support/LogCapture.h"
#include "tests/support/telemetry/MockSentryTransport.h"
#include "tests/support/telemetry/TestIdentityProvider.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The number goes into both the description and the code, so equal numbers give equal errors and
// different numbers distinct ones.
TrackedError numberedError(int number)
{
    return {QStringLiteral("TestError"), QStringLiteral("error %1").arg(number), QStringLiteral("TestError"), number};
}

const SentryConfiguration configuration{QStringLiteral("https://key@reports.example.org/1"), QStringLiteral("testing"),
                                        false, 1.0F};

class SentryTrackerTest : public testing::Test {
protected:
    // Starts with a transport the test can look into; the tracker owns it.
    MockSentryTransport& start()
    {
        auto transport = std::make_unique<MockSentryTransport>();
        // Taken before the move, because the pointer is null afterwards; the reference holds as
        // long as the tracker keeps the transport.
        MockSentryTransport& kept = *transport;
        tracker.start(configuration, identity, std::move(transport));
        return kept;
    }

    // Declared before the tracker, whose factory counts up here through `this`.
    int defaultTransportsMade = 0;
    SentryTracker tracker{[this] {
        ++defaultTransportsMade;
        return std::make_unique<MockSentryTransport>();
    }};
    std::shared_ptr<TestIdentityProvider> identity = std::make_shared<TestIdentityProvider>();
};

TEST_F(SentryTrackerTest, ReplaysTheLastHundredErrorsAndMessagesAtStartInOrder)
{
    // 150 of each against queues of 100: numbers 1 to 50 fall out and 51 to 150 stay. Messages
    // take no room from errors, since both counts reach 100.
    for (int number = 1; number <= 150; ++number) {
        tracker.track(numberedError(number));
        tracker.captureMessage(QStringLiteral("message %1").arg(number), ErrorLevel::info, {}, std::nullopt);
    }
    EXPECT_EQ(tracker.pendingErrorCount(), 100);
    EXPECT_EQ(tracker.pendingMessageCount(), 100);

    LogCapture log;
    const MockSentryTransport& transport = start();
    const QList<MockSentryTransport::CapturedError> captured = transport.capturedErrors();
    ASSERT_EQ(captured.size(), 100);
    EXPECT_EQ(captured.first().error, numberedError(51));
    EXPECT_EQ(captured.last().error, numberedError(150));
    EXPECT_EQ(log.count(QStringLiteral("Processing 100 pending errors")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Processing 100 pending messages")), 1);
    EXPECT_EQ(tracker.pendingErrorCount(), 0);
}

TEST_F(SentryTrackerTest, TheUserIsTheIdentitysDeviceIdAndASecondStartChangesNothing)
{
    tracker.setUser(QStringLiteral("before the start")); // no transport yet: dropped
    const MockSentryTransport& transport = start();
    EXPECT_EQ(transport.currentUserId(), QStringLiteral("test-device-id"));

    LogCapture log;
    // A second start that took effect would pick up this id and, being given no transport, call
    // the factory; the unchanged user and the zero below rule out both.
    identity->setMockDeviceId(QStringLiteral("other"));
    tracker.start(configuration, identity);
    EXPECT_EQ(log.count(QStringLiteral("SentryTracker already started, ignoring duplicate start call")), 1);
    EXPECT_EQ(transport.currentUserId(), QStringLiteral("test-device-id"));
    EXPECT_EQ(defaultTransportsMade, 0);
}

TEST_F(SentryTrackerTest, EachDistinctErrorGoesOutOnceButEveryMessageDoes)
{
    LogCapture log;
    tracker.track(numberedError(1));
    tracker.track(numberedError(1));
    const MockSentryTransport& transport = start();
    tracker.track(numberedError(1));
    tracker.track(numberedError(2));
    tracker.captureMessage(QStringLiteral("again"), ErrorLevel::info, {}, std::nullopt);
    tracker.captureMessage(QStringLiteral("again"), ErrorLevel::info, {}, std::nullopt);
    // Error 1 is tracked three times, twice while waiting and once after the start: one goes out
    // and two are skipped. Error 2 is the other captured one.
    EXPECT_EQ(transport.capturedErrors().size(), 2);
    EXPECT_EQ(log.count(QStringLiteral("Error already tracked, skipping: error 1")), 2);
    EXPECT_EQ(log.count(QStringLiteral("[MockSentry] Message [info]: again")), 2);
}

TEST_F(SentryTrackerTest, AfterStopErrorsQueueAgainWhileUserCallsStillReachTheClient)
{
    const MockSentryTransport& transport = start();
    tracker.stop();
    EXPECT_FALSE(tracker.isRunning());
    tracker.track(numberedError(1));
    tracker.setUser(QStringLiteral("later"));
    EXPECT_EQ(tracker.pendingErrorCount(), 1);
    EXPECT_TRUE(transport.capturedErrors().isEmpty());
    EXPECT_EQ(transport.currentUserId(), QStringLiteral("later"));

    // A start without a transport makes a new one and a new deduplicator, so the error goes out again.
    tracker.start(configuration, identity);
    // The first factory call here, as the earlier start() brought its own transport. `transport`
    // is not read from here on, because the tracker now has another.
    EXPECT_EQ(defaultTransportsMade, 1);
    EXPECT_EQ(tracker.pendingErrorCount(), 0);
}

TEST(ErrorDeduplicatorTest, ForgetsAFifthPastItsBoundAndLetsForgottenErrorsThroughAgain)
{
    ErrorDeduplicator deduplicator;
    for (int number = 1; number <= 101; ++number) {
        EXPECT_TRUE(deduplicator.shouldTrack(numberedError(number)));
    }
    // The 101st error passes the bound of 100 and a fifth of that, 20, is forgotten: 101 - 20 =
    // 81.
    EXPECT_EQ(deduplicator.trackedCount(), 81);
    int letThroughAgain = 0;
    for (int number = 1; number <= 101; ++number) {
        letThroughAgain += deduplicator.shouldTrack(numberedError(number)) ? 1 : 0;
    }
    // A lower limit, because letting 20 forgotten errors in again brings the set to 81 + 20 = 101,
    // past its bound, and it forgets more during this same pass.
    EXPECT_GE(letThroughAgain, 20);
}

TEST(ErrorDeduplicatorTest, TellsErrorsApartByTypeDescriptionDomainAndCode)
{
    const TrackedError base = numberedError(1);
    // Each copy differs from the base in one field, so a copy let through shows that this field
    // counts in the comparison.
    TrackedError otherType = base, otherDescription = base, otherDomain = base, otherCode = base;
    otherType.typeName = QStringLiteral("OtherError");
    otherDescription.localizedDescription = QStringLiteral("else");
    otherDomain.domain = QStringLiteral("OtherDomain");
    otherCode.code = 2;
    ErrorDeduplicator deduplicator;
    EXPECT_TRUE(deduplicator.shouldTrack(base));
    for (const TrackedError& error : {otherType, otherDescription, otherDomain, otherCode}) {
        EXPECT_TRUE(deduplicator.shouldTrack(error)) << error.typeName.toStdString();
    }
    EXPECT_FALSE(deduplicator.shouldTrack(base));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
