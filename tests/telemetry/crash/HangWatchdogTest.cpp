#include "telemetry/crash/HangWatchdog.h"

#include "foundation/json/JsonCoding.h"
#include "platform/SystemClock.h"
#include "telemetry/crash/CrashReporter.h"
#include "telemetry/crash/SentryClient.h"
#include "telemetry/crash/SentryConfiguration.h"
#include "tests/support/sentry/FakeSentryEndpoint.h"
#include "tests/support/timing/EventLoopWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// End to end in real time: the hang is a real one of the test's own main loop.
TEST(HangWatchdogTest, AMainLoopBlockedForThreeSecondsGivesOneAppHangEvent)
{
    FakeSentryEndpoint endpoint;
    SystemClock clock;
    SentryClient client(clock, QStringLiteral("lumidock@1.0.0"));
    ASSERT_TRUE(client.start({endpoint.dsn(), QStringLiteral("testing"), false, 1.0F}));
    std::atomic<int> reports = 0;
    HangWatchdog watchdog(clock, [&](std::chrono::milliseconds duration) {
        ++reports;
        client.captureEvent(CrashReporter::appHangEvent(duration));
    });
    watchdog.start();

    // A loop that turns is no hang.
    EXPECT_FALSE(waitUntil([&] { return reports > 0; }, 500ms));

    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(waitUntil([&] { return endpoint.requests().size() == 1; }, 10s));
    // The loop turns again: nothing more comes.
    EXPECT_FALSE(waitUntil([&] { return endpoint.requests().size() > 1; }, 500ms));
    watchdog.stop();
    EXPECT_EQ(reports, 1);

    const Json event = JsonCoding::parse(endpoint.eventPayloads().first()).value_or(Json());
    const Json& exception = event["exception"]["values"][0];
    EXPECT_EQ(exception["type"], "App Hanging");
    EXPECT_EQ(exception["mechanism"]["type"], "AppHang");
    EXPECT_EQ(event["level"], "error");
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
