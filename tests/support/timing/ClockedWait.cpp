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
    waitUntil([&] {
        const Clock::TimePoint next = std::min(std::max(clock.nextDue().value_or(end), clock.now() + step), end);
        clock.advance(std::chrono::ceil<std::chrono::milliseconds>(next - clock.now()));
        return clock.now() >= end;
    });
}
