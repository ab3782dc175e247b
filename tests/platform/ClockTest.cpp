#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace {

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { Clock::setScale(1.0); }
};

TEST_F(ClockTest, ScaledDurations)
{
    const struct {
        double scale;
        Clock::Milliseconds duration;
        Clock::Milliseconds expected;
    } cases[] = {
        {1.0, 120s, 120s}, {0.001, 120s, 120ms}, {0.001, 4s, 4ms},  {0.001, 1ms, 0ms},
        {0.01, 15ms, 0ms}, {0.01, 150ms, 2ms},   {2.0, 1500ms, 3s}, {0.5, 0ms, 0ms},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.scale);
        Clock::setScale(row.scale);
        EXPECT_EQ(Clock::scale(), row.scale);
        EXPECT_EQ(Clock::scaled(row.duration), row.expected);
    }
    Clock::setScale(1e6);
    EXPECT_GT(Clock::scaled(Clock::Milliseconds::max()).count(), 0);
}

TEST_F(ClockTest, SingleShotWaitsTheScaledDelay)
{
    Clock::setScale(0.001);
    QObject context;
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 firedAfter = -1;
    Clock::singleShot(120s, &context, [&] { firedAfter = elapsed.elapsed(); });
    EXPECT_EQ(firedAfter, -1);
    QTRY_VERIFY_WITH_TIMEOUT(firedAfter >= 0, 5000);
    EXPECT_GE(firedAfter, 110);
    EXPECT_LT(firedAfter, 3000);
}

TEST_F(ClockTest, SingleShotDoesNotRunWhenItsContextDied)
{
    Clock::setScale(0.001);
    bool ran = false;
    bool witness = false;
    {
        QObject context;
        Clock::singleShot(20s, &context, [&] { ran = true; });
    }
    QObject alive;
    Clock::singleShot(40s, &alive, [&] { witness = true; });
    QTRY_VERIFY_WITH_TIMEOUT(witness, 5000);
    EXPECT_FALSE(ran);
}

TEST_F(ClockTest, NowCountsScaledTimeAndNeverRunsBackwards)
{
    Clock::setScale(0.01);
    const qint64 start = Clock::now();
    QThread::msleep(50);
    const qint64 scaledElapsed = Clock::now() - start;
    EXPECT_GE(scaledElapsed, 5000);
    EXPECT_LT(scaledElapsed, 200000);

    const qint64 beforeChange = Clock::now();
    Clock::setScale(1.0);
    EXPECT_GE(Clock::now(), beforeChange);
    Clock::setScale(0.0001);
    EXPECT_GE(Clock::now(), beforeChange);
}

TEST(ClockDeathTest, ScaleMustBePositiveAndFinite)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const double scale : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_DEATH(Clock::setScale(scale), "positive") << scale;
    }
}

} // namespace
