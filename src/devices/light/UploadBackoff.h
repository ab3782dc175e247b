#pragma once

#include "platform/Clock.h"

#include <chrono>

// The pause a light keeps between attempts to upload a document the light did not take. Each failure in a row
// doubles the pause, from firstPause up to longestPause; a success or a document that no longer differs starts afresh.
// Failures that count bring the edit nearer to being given up: after maxFailures of them in a row the caller gives
// the edit up, or keeps it and tries on at the pause reached. Which failures count is the caller's to say; those that
// do not only lengthen the pause.
class UploadBackoff final {
public:
    static constexpr int maxFailures = 5;
    static constexpr std::chrono::milliseconds firstPause{1000};
    static constexpr std::chrono::milliseconds longestPause{30000};

    // True while the pause after the last failure lasts.
    bool isWaiting(Clock::TimePoint now) const { return m_failures > 0 && now < m_notBefore; }
    // Records one failure at now; answers true when the failures that count in a row have reached maxFailures (their
    // count then starts afresh; the pause goes on growing until reset()).
    bool recordFailure(Clock::TimePoint now, bool counts);
    void reset();

    int failures() const { return m_failures; }

private:
    int m_failures = 0;
    int m_countedFailures = 0;
    Clock::TimePoint m_notBefore;
};
