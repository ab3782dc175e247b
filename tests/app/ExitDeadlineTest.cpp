#include "app/ExitDeadline.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

TEST(ExitDeadlineDeathTest, AProcessStillThereWhenTheBoundHasPassedIsEndedWithAFailure)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ExitDeadline::arm(50ms);
            // The first bound holds.
            ExitDeadline::arm(1h);
            for (;;) {
                ::pause();
            }
        },
        testing::ExitedWithCode(1), "did not end within 50 ms of being asked to");
}

// What outlasts a complete end is Qt's teardown waiting on the resolver; the program's own status stands.
TEST(ExitDeadlineDeathTest, ATeardownThatOutlastsTheBoundAfterACompleteEndEndsWithTheProgramsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ExitDeadline::arm(50ms);
            ExitDeadline::completeWith(0);
            for (;;) {
                ::pause();
            }
        },
        testing::ExitedWithCode(0), "had ended its work but not its teardown within 50 ms");
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
