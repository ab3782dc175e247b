/*
 * Writes a line when first seen, counts its repeats silently and sums them up when its window
 * ends. m_repeats finds a line's count and m_order keeps lines by first appearance; entries join
 * and leave both together.
 */
#include "foundation/logging/LogRepeatFilter.h"

void LogRepeatFilter::admit(LogCategory category, LogLevel level, const QString& line, Clock::time_point now,
                            const Writer& write)
{
    // Must come first, so that a line whose window has ended is written anew instead of counted.
    closeEnded(now, write);
    if (const auto found = m_repeats.find(line); found != m_repeats.end()) {
        ++found->second.repeats;
        return;
    }
    if (m_repeats.size() >= maximumTracked) {
        closeOldest(write);
    }
    m_repeats.emplace(line, Held{category, level, 0});
    m_order.emplace_back(line, now);
    write(category, level, line);
}

void LogRepeatFilter::closeEnded(Clock::time_point now, const Writer& write)
{
    // The front is the oldest, so the loop may stop at the first open window.
    while (!m_order.empty() && now - m_order.front().second >= window) {
        closeOldest(write);
    }
}

void LogRepeatFilter::closeOldest(const Writer& write)
{
    // Copied because pop_front() destroys the original.
    const QString line = m_order.front().first;
    m_order.pop_front();
    const auto found = m_repeats.find(line);
    if (found == m_repeats.end()) {
        return;
    }
    const Held held = found->second;
    m_repeats.erase(found);
    if (held.repeats > 0) {
        write(
            held.category, held.level,
            QStringLiteral("%1 (repeated %2 more times in the last minute)").arg(line, QString::number(held.repeats)));
    }
}
