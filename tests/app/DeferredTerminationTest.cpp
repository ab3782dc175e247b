/*
 * Checks that termination goes ahead exactly once: when the last step reports done, or when the
 * bound has passed, whichever comes first. Steps are added before the request, which runs each of
 * them with a completion to call. A manual clock moves the time, so no test really waits.
 */
#include "app/DeferredTermination.h"

#include "tests/support/LogCapture.h"
#include "tests/support/timing/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

class DeferredTerminationTest : public ::testing::Test {
protected:
    // A step that keeps its completion for the test to call.
    DeferredTermination::Step keptStep(std::function<void()>& done)
    {
        // Stores the completion in the caller's variable by reference, so that variable must
        // outlive the request.
        return [&done](std::function<void()> completion) { done = std::move(completion); };
    }

    ManualClock m_clock;
    int m_proceeded = 0;
    // Declared last because it refers to the clock and the counter.
    DeferredTermination m_termination{m_clock, [this] { ++m_proceeded; }};
};

TEST_F(DeferredTerminationTest, ProceedsAtOnceWhenEveryStepFinishesAtOnce)
{
    m_termination.request();
    EXPECT_EQ(m_proceeded, 1);

    DeferredTermination withStep(m_clock, [this] { ++m_proceeded; });
    withStep.addStep(QStringLiteral("quick"), [](std::function<void()> done) { done(); });
    withStep.request();
    EXPECT_EQ(m_proceeded, 2);
    // Twice the bound passes, so a timer left running would show as a third count.
    m_clock.advance(10s);
    EXPECT_EQ(m_proceeded, 2);
}

TEST_F(DeferredTerminationTest, WaitsForTheLastStepAndProceedsOnce)
{
    std::function<void()> first;
    std::function<void()> second;
    m_termination.addStep(QStringLiteral("first"), keptStep(first));
    m_termination.addStep(QStringLiteral("second"), keptStep(second));

    m_termination.request();
    EXPECT_TRUE(m_termination.isTerminating());
    second();
    // Still within the 5 s bound, so only the open first step holds termination back.
    m_clock.advance(4s);
    EXPECT_EQ(m_proceeded, 0);
    // Asked again while waiting (a second SIGTERM): nothing starts anew.
    m_termination.request();
    first();
    EXPECT_EQ(m_proceeded, 1);
    m_clock.advance(10s);
    // Neither the bound passing nor a completion called twice proceeds again.
    first();
    EXPECT_EQ(m_proceeded, 1);
}

TEST_F(DeferredTerminationTest, AStepThatNeverFinishesHoldsTerminationForTheBoundOnly)
{
    LogCapture log;
    std::function<void()> stuck;
    std::function<void()> quick;
    m_termination.addStep(QStringLiteral("analytics delivery"), keptStep(stuck));
    m_termination.addStep(QStringLiteral("quick"), keptStep(quick));
    m_termination.request();
    quick();

    // At 4999 ms it still waits; the next millisecond ends the wait, and the log names only the
    // step still open.
    m_clock.advance(DeferredTermination::bound - 1ms);
    EXPECT_EQ(m_proceeded, 0);
    m_clock.advance(1ms);
    EXPECT_EQ(m_proceeded, 1);
    EXPECT_EQ(log.count(QStringLiteral("terminating after 5000 ms without waiting longer for: analytics delivery")), 1);

    // Its late report changes nothing.
    stuck();
    EXPECT_EQ(m_proceeded, 1);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
