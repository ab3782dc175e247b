/*
 * Keeps the waiting services in one vector, known ones in front, so that taking from the front
 * serves them first. The line flag is spent by a call of wait and set again by clear or
 * rearmLineIfEmpty, which the caller runs after taking services off.
 */
#include "devices/dnssd/ServiceCap.h"

#include <algorithm>

bool ServiceCap::wait(const NetService& service, bool known)
{
    const bool waiting = std::any_of(m_waiting.cbegin(), m_waiting.cend(),
                                     [&service](const Waiting& w) { return w.service == service; });
    if (!waiting && m_waiting.size() < m_maximumWaiting) {
        // With known A and B and unknown C waiting, a known D goes in at index 2, before C; with
        // no unknown one, the search gives the end.
        const auto at =
            known ? std::find_if(m_waiting.begin(), m_waiting.end(), [](const Waiting& w) { return !w.known; })
                  : m_waiting.end();
        m_waiting.insert(at, {service, known});
    }
    // The flag is spent even when the service was a duplicate or found the list full.
    const bool lineDue = m_lineDue;
    m_lineDue = false;
    return lineDue;
}

bool ServiceCap::remove(const NetService& service)
{
    return std::erase_if(m_waiting, [&service](const Waiting& w) { return w.service == service; }) > 0;
}

std::vector<ServiceCap::Waiting> ServiceCap::takeFirst(std::size_t count)
{
    // The smaller of the two keeps the iterator inside the list: a count of 5 with 2 waiting takes
    // both.
    const auto taken = m_waiting.begin() + static_cast<std::ptrdiff_t>(std::min(count, m_waiting.size()));
    std::vector<Waiting> first(m_waiting.begin(), taken);
    m_waiting.erase(m_waiting.begin(), taken);
    return first;
}

std::optional<ServiceCap::Waiting> ServiceCap::takeNext()
{
    if (m_waiting.empty()) {
        return std::nullopt;
    }
    Waiting next = m_waiting.front();
    m_waiting.erase(m_waiting.begin());
    return next;
}

void ServiceCap::rearmLineIfEmpty()
{
    if (m_waiting.empty()) {
        m_lineDue = true;
    }
}

void ServiceCap::clear()
{
    m_waiting.clear();
    m_lineDue = true;
}
