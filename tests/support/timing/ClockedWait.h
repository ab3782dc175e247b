#pragma once

#include "tests/support/timing/ManualClock.h"

#include <chrono>
#include <functional>

// For tests whose code talks to real peers over loopback and also runs timers (ticks, retries, back-off) that the
// test must cross: the peers' socket events run on the event loop in real time, while the manual clock moves by
// `step` at every look, so timers fall due in their order between the socket events.

// Until the condition holds (true) or the real-time limit passes (false).
bool advanceUntil(ManualClock& clock, const std::function<bool()>& condition,
                  std::chrono::milliseconds step = std::chrono::milliseconds(100),
                  std::chrono::milliseconds limit = std::chrono::seconds(20));

// For a span of the clock's time, for checks that nothing (more) happens in it. Each look of the event loop moves the
// clock by `step`, or further to its next due timer when none falls due sooner: a quiet stretch costs one look, however
// long.
void advanceFor(ManualClock& clock, std::chrono::milliseconds span,
                std::chrono::milliseconds step = std::chrono::milliseconds(100));
