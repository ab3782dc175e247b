#pragma once

#include <chrono>
#include <functional>

// Runs the event loop until the condition holds or the limit passes; true when it holds. Unlike QTest::qWaitFor it
// never sleeps with events pending, so what a benchmark measures is not stretched by the wait itself.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);
