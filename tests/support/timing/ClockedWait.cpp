#include "tests/support/timing/ClockedWait.h"

#include "tests/support/timing/EventLoopWait.h"

#include <algorithm>

bool advanceUntil(ManualClock& clock, const std::function<bool()>& condition, std::chrono::milliseconds step,
                  std::chrono::milliseconds limit)
{
    return waitUntil(
        [&] {
            if (condition()) {
                return true;
            }
            clock.advance(step);
            return condition();
        },
        limit);
}

void advanceFor(ManualClock& clock, std::chrono::milliseconds span, std::chrono::milliseconds step)
{
    const Clock::TimePoint end = clock.now() + span;
    advanceUntil(
        clock,
        [&] {
            // The last step ends exactly at the end of the span.
            if (end - clock.now() < step) {
                clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(end - clock.now()));
            }
            return clock.now() >= end;
        },
        step);
}
