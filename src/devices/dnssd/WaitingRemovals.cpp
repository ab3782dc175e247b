/*
 * Queues services with the time each began to wait, and runs one single-shot timer for the front
 * entry. Neither add nor takeDue starts that timer, so the owner calls timeFirst after them to
 * have due reported for the next entry.
 */
#include "devices/dnssd/WaitingRemovals.h"

WaitingRemovals::WaitingRemovals(Clock& clock, std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent), m_clock(clock), m_delay(delay), m_timer(clock.createTimer(Timer::Mode::singleShot))
{
    connect(m_timer.get(), &Timer::timeout, this, &WaitingRemovals::due);
}

WaitingRemovals::~WaitingRemovals() = default;

void WaitingRemovals::add(const NetService& service, Clock::TimePoint since)
{
    m_waiting.push_back({service, since});
}

std::vector<WaitingRemovals::Waiting> WaitingRemovals::takeDue()
{
    const Clock::TimePoint now = m_clock.now();
    std::vector<Waiting> due;
    // Stopping at the first entry that is not due relies on callers adding entries in the order of
    // their since times.
    while (!m_waiting.empty() && now - m_waiting.front().since >= m_delay) {
        due.push_back(m_waiting.front());
        m_waiting.pop_front();
    }
    return due;
}

void WaitingRemovals::timeFirst()
{
    if (m_waiting.empty()) {
        m_timer->stop();
        return;
    }
    // Rounded up so the timer is not set short: with 0.4 ms left, 0 ms could fire before takeDue
    // finds the entry due.
    m_timer->start(std::chrono::ceil<std::chrono::milliseconds>(m_waiting.front().since + m_delay - m_clock.now()));
}

bool WaitingRemovals::isTimed() const
{
    return m_timer->isActive();
}

void WaitingRemovals::stopTiming()
{
    m_timer->stop();
}

void WaitingRemovals::clear()
{
    m_timer->stop();
    m_waiting.clear();
}
