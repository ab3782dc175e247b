#pragma once

#include <chrono>

// Bounds of the real-time waits of the end-to-end cases: generous against a hang on a busy two-core machine, never
// measures.
namespace EndToEndTimes {

using namespace std::chrono_literals;

// Until the private avahi-daemon has established the announcements.
inline constexpr auto announceTimeout = 5s;
// Until the real program has found, initialised and reported a light.
inline constexpr auto programTimeout = 20s;
// Until a light announced after a flood of hundreds of services is initialised: the program first works through the
// services ahead of it, which takes the sanitizer build on a busy machine several times the time above.
inline constexpr auto afterFloodTimeout = 90s;
// From SIGTERM to the program's end: the program bounds its deferred steps (5 s) and the rest of its end (5 s); the
// remainder is slack for a machine running a test on every core.
inline constexpr auto terminationTimeout = 15s;
// Long enough for several update ticks, echo rounds and deliveries: what is quiet for this long sends nothing at all.
inline constexpr auto quietTime = 3s;

} // namespace EndToEndTimes
