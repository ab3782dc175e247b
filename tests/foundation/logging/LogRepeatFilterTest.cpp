#include "foundation/logging/LogRepeatFilter.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

class LogRepeatFilterTest : public testing::Test {
protected:
    void admit(const QString& line, std::chrono::seconds at)
    {
        m_filter.admit(LogCategory::Network, LogLevel::Error, line, start + at, m_write);
    }

    const LogRepeatFilter::Clock::time_point start = LogRepeatFilter::Clock::time_point(1000s);
    LogRepeatFilter m_filter;
    QStringList m_written;
    LogRepeatFilter::Writer m_write = [this](LogCategory category, LogLevel level, const QString& line) {
        EXPECT_EQ(category, LogCategory::Network);
        EXPECT_EQ(level, LogLevel::Error);
        m_written.append(line);
    };
};

TEST_F(LogRepeatFilterTest, WritesALineOncePerMinuteWithTheCountOfItsRepeats)
{
    admit(QStringLiteral("bad JSON from light A"), 0s);
    admit(QStringLiteral("bad JSON from light A"), 1s);
    admit(QStringLiteral("bad JSON from light B"), 2s);
    admit(QStringLiteral("bad JSON from light A"), 59s);
    EXPECT_EQ(m_written,
              (QStringList{QStringLiteral("bad JSON from light A"), QStringLiteral("bad JSON from light B")}));

    // A's minute has ended: its count comes first, then the line starts a new minute. B was never repeated.
    admit(QStringLiteral("bad JSON from light A"), 60s);
    admit(QStringLiteral("something else"), 62s);
    EXPECT_EQ(m_written,
              (QStringList{QStringLiteral("bad JSON from light A"), QStringLiteral("bad JSON from light B"),
                           QStringLiteral("bad JSON from light A (repeated 2 more times in the last minute)"),
                           QStringLiteral("bad JSON from light A"), QStringLiteral("something else")}));
}

TEST_F(LogRepeatFilterTest, ALineWithAPlaceholderOfItsOwnIsCountedAsItStands)
{
    // A light's name is outside text: it may hold what looks like a placeholder.
    const QString line = QStringLiteral("bad JSON from light Lamp%1");
    admit(line, 0s);
    admit(line, 1s);
    admit(QStringLiteral("something else"), 60s);
    EXPECT_EQ(m_written, (QStringList{line, line + QStringLiteral(" (repeated 1 more times in the last minute)"),
                                      QStringLiteral("something else")}));
}

TEST_F(LogRepeatFilterTest, ForgetsTheOldestLinesPastItsCapacity)
{
    for (std::size_t n = 0; n <= LogRepeatFilter::maximumTracked; ++n) {
        admit(QStringLiteral("line %1").arg(n), 0s);
    }
    m_written.clear();
    // The first line was forgotten to make room, so it is written again; the last one is still counted.
    admit(QStringLiteral("line 0"), 1s);
    admit(QStringLiteral("line %1").arg(LogRepeatFilter::maximumTracked), 1s);
    EXPECT_EQ(m_written, QStringList{QStringLiteral("line 0")});
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
