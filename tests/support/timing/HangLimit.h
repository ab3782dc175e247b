#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Bounds a call that a fault would make run for ever (a loop whose end depends on what the call it tests does): when
// the scope has not ended within the real-time limit, the test program ends at once with a failure that names the
// call, rather than at CTest's time-out without a word of which call hung. The limit is far beyond the call's own
// time on a busy machine; it measures no speed.
class HangLimit final {
public:
    explicit HangLimit(std::string call, std::chrono::milliseconds limit = std::chrono::seconds(20));
    ~HangLimit();
    HangLimit(const HangLimit&) = delete;
    HangLimit& operator=(const HangLimit&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    // Last: it starts once the rest is there.
    std::thread m_watch;
};
