#include "devices/light/UploadBackoff.h"

#include <algorithm>

bool UploadBackoff::recordFailure(Clock::TimePoint now, bool counts)
{
    ++m_failures;
    m_countedFailures = counts ? m_countedFailures + 1 : m_countedFailures;
    // The shift stays small: the pause reaches its ceiling after six failures.
    const int doublings = std::min(m_failures - 1, 5);
    m_notBefore = now + std::min(firstPause * (1 << doublings), longestPause);
    if (m_countedFailures < maxFailures) {
        return false;
    }
    // Only the count starts afresh: an edit the caller keeps is tried again at the longer pause, not every second.
    m_countedFailures = 0;
    return true;
}

void UploadBackoff::reset()
{
    m_failures = 0;
    m_countedFailures = 0;
    m_notBefore = {};
}
