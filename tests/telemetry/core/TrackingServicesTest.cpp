/*
 * Follows the tracking services through their states: not configured, configured and reset. Before
 * configuration, errors go to a queueing tracker, which hands them to the real one when configure
 * runs and passes later calls on to it. After a reset the same tracker queues again. Reading
 * analytics or identity too early ends the program instead.
 */
#include "telemetry/core/TrackingServices.h"
#include "telemetry/crash/TestAnalyticsTracker.h"
#include "telemetry/crash/TestErrorTracker.h"
#include "telemetry/crash/TestIdentityProvider.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Equal numbers give equal errors, so a replayed error can be compared with a freshly made one.
TrackedError numberedError(int number)
{
    return {QStringLiteral("TestError"), QStringLiteral("error %1").arg(number), QStringLiteral("TestError"), number};
}

// Each test gets a new fixture whose services are not configured until it calls configure(), so
// that it can act before that point.
class TrackingServicesTest : public testing::Test {
protected:
    void configure() { services.configure(analytics, real, identity); }

    TrackingServices services;
    std::shared_ptr<TestAnalyticsTracker> analytics = std::make_shared<TestAnalyticsTracker>();
    std::shared_ptr<TestErrorTracker> real = std::make_shared<TestErrorTracker>();
    std::shared_ptr<TestIdentityProvider> identity = std::make_shared<TestIdentityProvider>();
};

// The queue holds 100 errors and drops the oldest first: of 1 to 150, the numbers 51 to 150
// remain. Index 0 must be error 51 and index 99 error 150.
TEST_F(TrackingServicesTest, OnlyTheLastHundredErrorsBeforeConfigurationAreReplayedInOrder)
{
    for (int number = 1; number <= 150; ++number) {
        services.errorTracking()->track(numberedError(number));
    }
    configure();

    const QList<TestErrorTracker::CapturedError> replayed = real->capturedErrors();
    ASSERT_EQ(replayed.size(), 100);
    for (int index = 0; index < replayed.size(); ++index) {
        EXPECT_EQ(replayed[index].error, numberedError(51 + index));
    }
}

// Only errors are queued. The early breadcrumb and user never reach the real tracker, while the
// late breadcrumb and error 7 do.
TEST_F(TrackingServicesTest, UserAndBreadcrumbsBeforeConfigurationAreLostAndLaterOnesPassThrough)
{
    const std::shared_ptr<ErrorTracking> early = services.errorTracking();
    early->addBreadcrumb(QStringLiteral("early"), QStringLiteral("test"), ErrorLevel::info);
    early->setUser(QStringLiteral("early-user"));
    EXPECT_FALSE(early->isRunning());

    configure();
    // A caller that kept the queueing tracker reaches the real one through it.
    EXPECT_TRUE(early->isRunning());
    early->addBreadcrumb(QStringLiteral("late"), QStringLiteral("test"), ErrorLevel::warning);
    early->track(numberedError(7));

    EXPECT_EQ(real->capturedBreadcrumbs(),
              (QList<RecordedBreadcrumb>{{QStringLiteral("late"), QStringLiteral("test"), ErrorLevel::warning}}));
    EXPECT_EQ(real->currentUserId(), std::nullopt);
    EXPECT_EQ(real->errorCount(), 1);
}

// The comparisons are of pointers: the services must hand out the very objects they were given,
// and after a reset the same queueing tracker as at the start.
TEST_F(TrackingServicesTest, ConfigureAndResetSwitchWhatTheReadsGive)
{
    const std::shared_ptr<ErrorTracking> queueing = services.errorTracking();
    EXPECT_FALSE(services.isConfigured());

    configure();
    EXPECT_TRUE(services.isConfigured());
    EXPECT_EQ(services.errorTracking(), real);
    EXPECT_EQ(services.analytics(), analytics);
    EXPECT_EQ(services.identity(), identity);

    services.reset();
    EXPECT_FALSE(services.isConfigured());
    EXPECT_EQ(services.errorTracking(), queueing);
    EXPECT_FALSE(queueing->isRunning());
    // Queues again, and a new configuration gets only what came after the reset.
    queueing->track(numberedError(1));
    // A separate tracker shows where the error went: it must reach this one and not the one from
    // before the reset.
    const auto second = std::make_shared<TestErrorTracker>();
    services.configure(analytics, second, identity);
    EXPECT_EQ(second->errorCount(), 1);
    EXPECT_EQ(real->errorCount(), 0);
}

// EXPECT_DEATH runs its statement in a child process, so the test goes on and can check the second
// read too. The message is matched as a regular expression, which is why its parentheses are
// escaped.
TEST_F(TrackingServicesTest, ReadingAnalyticsOrIdentityBeforeConfigurationEndsTheProgram)
{
    EXPECT_DEATH(services.analytics(), "TrackingServices.analytics accessed before configure\\(\\) was called");
    EXPECT_DEATH(services.identity(), "TrackingServices.identity accessed before configure\\(\\) was called");
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
