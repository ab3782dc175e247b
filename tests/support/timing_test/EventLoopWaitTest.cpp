#include "tests/support/timing/EventLoopWait.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// A condition that waits for an answer with the event loop running, as a D-Bus call to another program does, and
// never holds: the wait must still end at its limit, never asking the condition again while it waits.
TEST(EventLoopWaitTest, AConditionThatRunsTheEventLoopIsNotAskedAgainWhileItRuns)
{
    int depth = 0;
    int deepest = 0;
    int asked = 0;
    const bool held = waitUntil(
        [&] {
            ++asked;
            deepest = std::max(deepest, ++depth);
            QEventLoop answer;
            QTimer::singleShot(5ms, &answer, &QEventLoop::quit);
            answer.exec();
            --depth;
            return false;
        },
        50ms);
    EXPECT_FALSE(held);
    EXPECT_EQ(deepest, 1);
    EXPECT_GT(asked, 1);
}

TEST(EventLoopWaitTest, EndsOnceTheConditionHolds)
{
    bool done = false;
    QTimer::singleShot(1ms, [&done] { done = true; });
    EXPECT_TRUE(waitUntil([&done] { return done; }, 10s));
}

// A condition seen to hold is met, and not asked again: asked once more it may no longer hold (a window another
// program shows and then redraws, a tool that fails once under load).
TEST(EventLoopWaitTest, AConditionSeenToHoldIsMetEvenWhenItHoldsNoLonger)
{
    int asked = 0;
    EXPECT_TRUE(waitUntil([&asked] { return ++asked == 2; }, 10s));
    EXPECT_EQ(asked, 2);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
