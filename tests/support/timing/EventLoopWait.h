#pragma once

#include <chrono>
#include <functional>

// Runs the event loop until the condition holds or the limit passes; true when it holds. The limit is a generous
// bound against a hang, never a measure: what must happen after a time comes from a ManualClock. Unlike
// QTest::qWaitFor it never sleeps with events pending, so a benchmark's figure is not stretched by the wait itself.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));
