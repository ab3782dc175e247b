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

} // namespace LUMIDOCK_UNITY_ID
} // namespace
