/*
 * Logs a service's first return at once and only counts further ones until its window ends, when
 * closeEnded() logs the count.
 */
#include "devices/dnssd/FlapLog.h"

#include "devices/dnssd/ServiceText.h"
#include "foundation/logging/Logger.h"

#include <algorithm>

void FlapLog::cameBack(const NetService& service, const QString& browser)
{
    // Comes before the search, so that a return after the window opens a new entry with its own
    // line.
    closeEnded();
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&service](const Entry& entry) { return entry.service == service; });
    if (found != m_entries.end()) {
        ++found->repeats;
        return;
    }
    Entry entry{service, QStringLiteral("%1 %2 went away and came back").arg(browser, serviceDescription(service)),
                m_clock.now()};
    LD_LOG(Info, General, entry.line);
    m_entries.push_back(std::move(entry));
}

bool FlapLog::isQuiet(const NetService& service) const
{
    // Looks at no clock: an entry past its window still counts until closeEnded() erases it.
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&service](const Entry& entry) { return entry.service == service; });
}

void FlapLog::closeEnded()
{
    const Clock::TimePoint now = m_clock.now();
    // Entries are appended as they begin, so the oldest is in front and the first open one ends
    // the loop.
    while (!m_entries.empty() && now - m_entries.front().since >= window) {
        const Entry ended = m_entries.front();
        m_entries.erase(m_entries.begin());
        if (ended.repeats > 0) {
            LD_LOG(Info, General,
                   QStringLiteral("%1 (repeated %2 more times in the last minute)")
                       .arg(ended.line, QString::number(ended.repeats)));
        }
    }
}
