#pragma once

#include "foundation/logging/Logger.h"

#include <QHashFunctions>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <unordered_map>

// Keeps a flood of one line out of the log files and the journal: a line already written within the last minute is
// only counted. When its minute has passed, the count is written once as "<line> (repeated N more times in the last
// minute)", and the line is written again at its next appearance. A light that keeps sending the same broken reply
// so costs one line and one count a minute, while every other line still gets through.
//
// Not thread-safe: the log writer thread alone uses it.
class LogRepeatFilter final {
public:
    using Clock = std::chrono::system_clock;
    using Writer = std::function<void(LogCategory category, LogLevel level, const QString& line)>;

    static constexpr std::chrono::seconds window{60};
    // The lines remembered at once (at most a few MiB of text); past it, the oldest windows are closed early.
    static constexpr std::size_t maximumTracked = 512;

    // Hands the line to the writer unless it was written within the window; first writes the counts of the windows
    // that have ended by `now`.
    void admit(LogCategory category, LogLevel level, const QString& line, Clock::time_point now, const Writer& write);
    // Writes the counts of every window that has ended by `now`, and forgets them.
    void closeEnded(Clock::time_point now, const Writer& write);

private:
    // Closes the oldest window.
    void closeOldest(const Writer& write);

    struct Held {
        LogCategory category;
        LogLevel level;
        int repeats = 0;
    };

    // How often each line within its window was held back.
    std::unordered_map<QString, Held> m_repeats;
    // The lines in the order their windows began, so the ended ones are found at the front.
    std::deque<std::pair<QString, Clock::time_point>> m_order;
};
