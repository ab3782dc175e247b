/*
 * Checks a clock against the kernel's boot time, and that its wait does not block when the outcome
 * is already settled.
 */
#include "platform/BootTimeClock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

TEST(BootTimeClockTest, ReadsTheTimeSinceBootIncludingSleep)
{
    BootTimeClock clock;
    timespec boot{};
    ::clock_gettime(CLOCK_BOOTTIME, &boot);
    // Read before the clock under test, so it is a lower bound for the clock's reading.
    const auto before = std::chrono::seconds(boot.tv_sec) + std::chrono::nanoseconds(boot.tv_nsec);
    const auto now = clock.now().time_since_epoch();
    EXPECT_GE(now, before);
    EXPECT_LT(now - before, 10s);
    const auto first = clock.now();
    EXPECT_GE(clock.now(), first);
}

TEST(BootTimeClockTest, AWaitEndsAtOnceWhenThePredicateHoldsOrTheDeadlinePassed)
{
    BootTimeClock clock;
    std::mutex mutex;
    std::condition_variable condition;
    std::unique_lock lock(mutex);
    // A wait that looked at the predicate too late would block for the full hour.
    EXPECT_TRUE(clock.waitUntil(condition, lock, clock.now() + 1h, [] { return true; }));
    EXPECT_FALSE(clock.waitUntil(condition, lock, clock.now() - 1s, [] { return false; }));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
