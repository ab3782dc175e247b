/*
 * Lowers the process's soft limit on open files, has it raised again and checks that both the
 * system and the returned value give the hard limit.
 */
#include "platform/OpenFileLimit.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(OpenFileLimitTest, RaisesTheSoftLimitToTheHardOne)
{
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    // The soft limit may not exceed the hard one, so a hard limit below 256 is used as it is.
    lowered.rlim_cur = std::min<rlim_t>(saved.rlim_max, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    const std::optional<long long> limit = OpenFileLimit::raiseToHardLimit();
    rlimit now{};
    // Read before the saved limits are put back, as the checks below need the raised value.
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_EQ(now.rlim_cur, saved.rlim_max);
    EXPECT_EQ(limit, static_cast<long long>(saved.rlim_max));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
