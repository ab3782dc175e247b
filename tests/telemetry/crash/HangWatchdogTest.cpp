#include "telemetry/crash/HangWatchdog.h"

#include "foundation/json/JsonCoding.h"
#include "telemetry/crash/CrashReporter.h"
#include "telemetry/crash/SentryClient.h"
#include "telemetry/crash/SentryConfiguration.h"
#include "tests/support/sentry/FakeSentryEndpoint.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/timing/ManualClock.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// The main loop's hang is the manual clock standing still: time passes and the loop's beat does not fire. The
// watchdog's own thread looks at that clock, and its report goes to a real event endpoint over loopback.
TEST(HangWatchdogTest, AMainLoopStandingStillForThreeSecondsGivesOneAppHangEvent)
{
    FakeSentryEndpoint endpoint;
    ManualClock clock;
    SentryClient client(clock, QStringLiteral("lumidock@1.0.0"));
    ASSERT_TRUE(client.start({endpoint.dsn(), QStringLiteral("testing"), false, 1.0F}));
    std::atomic<int> reports = 0;
    std::atomic<std::chrono::milliseconds::rep> lastDuration = 0;
    HangWatchdog watchdog(clock, [&](std::chrono::milliseconds duration) {
        lastDuration = duration.count();
        ++reports;
        client.captureEvent(CrashReporter::appHangEvent(duration));
    });
    watchdog.start();

    // A loop that turns is no hang, however long it runs.
    clock.advance(10s);
    EXPECT_FALSE(waitUntil([&] { return reports > 0; }, 200ms));

    clock.standStill(3s);
    ASSERT_TRUE(waitUntil([&] { return endpoint.requests().size() == 1; }, 10s));
    EXPECT_GE(lastDuration, 2000);
    // The loop turns again: nothing more comes.
    clock.advance(5s);
    EXPECT_FALSE(waitUntil([&] { return reports > 1; }, 200ms));
    EXPECT_EQ(reports, 1);

    // A later hang is one of its own.
    clock.standStill(2500ms);
    EXPECT_TRUE(waitUntil([&] { return reports == 2; }, 10s));
    watchdog.stop();

    const Json event = JsonCoding::parse(endpoint.eventPayloads().first()).value_or(Json());
    const Json& exception = event["exception"]["values"][0];
    EXPECT_EQ(exception["type"], "App Hanging");
    EXPECT_EQ(exception["mechanism"]["type"], "AppHang");
    EXPECT_EQ(event["level"], "error");
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
