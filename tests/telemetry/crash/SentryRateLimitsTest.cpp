#include "telemetry/crash/SentryRateLimits.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Clock = std::chrono::system_clock;
using std::chrono::seconds;

// Wed, 15 Nov 2023 00:00:00 GMT.
const Clock::time_point now{seconds(1'700'006'400)};

TEST(SentryRateLimits, ReadsWhenErrorReportsMayBeSentAgain)
{
    struct Case {
        const char* name;
        int status;
        const char* retryAfter;
        const char* rateLimits;
        std::optional<seconds> delay;
    };
    const Case cases[] = {
        {"accepted", 200, "", "", std::nullopt},
        {"429 without headers", 429, "", "", seconds(60)},
        {"429 with seconds", 429, "120", "", seconds(120)},
        {"429 with an HTTP date", 429, "Wed, 15 Nov 2023 00:05:00 GMT", "", seconds(300)},
        {"429 with a date in the past", 429, "Tue, 14 Nov 2023 00:00:00 GMT", "", seconds(0)},
        {"429 with garbage", 429, "soon", "", seconds(60)},
        {"429 with a negative delay", 429, "-5", "", seconds(60)},
        {"Retry-After without 429 is no limit", 503, "30", "", std::nullopt},
        {"limit on all categories", 200, "", "90::organization", seconds(90)},
        {"limit on errors", 429, "10", "45:error;transaction:key", seconds(45)},
        {"the latest limit covering errors wins", 429, "", "30:error:key, 600:default:organization, 9000:transaction",
         seconds(600)},
        {"a limit on other categories only", 429, "10", "9000:transaction;session:key", std::nullopt},
        {"malformed entries are skipped", 429, "", "x:error, :error, 20:error", seconds(20)},
        {"capped at a day", 429, "1e300", "", seconds(24 * 3600)},
        {"capped at a day in the detailed limits", 200, "", "99999999999:error", seconds(24 * 3600)},
        {"not a number", 429, "nan", "inf:error", seconds(60)},
    };
    for (const Case& c : cases) {
        const auto until =
            SentryRateLimits::sendAgainAfter(c.status, QByteArray(c.retryAfter), QByteArray(c.rateLimits), now);
        if (!c.delay) {
            EXPECT_FALSE(until) << c.name;
            continue;
        }
        ASSERT_TRUE(until) << c.name;
        EXPECT_EQ(std::chrono::duration_cast<seconds>(*until - now), *c.delay) << c.name;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
