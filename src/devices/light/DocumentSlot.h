#pragma once

#include "devices/light/UploadBackoff.h"

#include <chrono>
#include <memory>

// One document of a light (light values, settings, accessory info, battery info) with the state of its exchange.
// The confirmed copy is what the light last reported or accepted, the working copy what the rest of the program
// edits; the update cycle uploads the difference. Next to them: whether a request for the document is in flight,
// when it was last polled (on the light's clock) and the pause between refused uploads.
//
// The slot only holds state: replacing a copy announces nothing, so the light replaces copies through its own
// setters, which emit the change signals.
template <typename T> class DocumentSlot final {
public:
    T* confirmed() const { return m_confirmed.get(); }
    void setConfirmed(std::unique_ptr<T> record) { m_confirmed = std::move(record); }
    T* working() const { return m_working.get(); }
    void setWorking(std::unique_ptr<T> record) { m_working = std::move(record); }

    // One copy present and the other not, or both and not equal.
    bool differs() const
    {
        if (!m_working || !m_confirmed) {
            return m_working != m_confirmed;
        }
        return !m_working->isEqual(*m_confirmed);
    }
    bool isConfirmed(const T& record) const { return m_confirmed && m_confirmed->isEqual(record); }
    bool isWorking(const T& record) const { return m_working && m_working->isEqual(record); }
    // A copy of the confirmed copy (null without one), to put the working copy back with.
    std::unique_ptr<T> confirmedCopy() const { return m_confirmed ? m_confirmed->copy() : nullptr; }

    bool inFlight() const { return m_inFlight; }
    void setInFlight(bool inFlight) { m_inFlight = inFlight; }

    Clock::TimePoint lastPollTime() const { return m_lastPollTime; }
    void setLastPollTime(Clock::TimePoint time) { m_lastPollTime = time; }
    // Whether the interval has passed since the last poll.
    bool isPollDue(Clock::TimePoint now, std::chrono::duration<double> interval) const
    {
        return now - m_lastPollTime >= interval;
    }

    UploadBackoff& backoff() { return m_backoff; }

private:
    std::unique_ptr<T> m_confirmed;
    std::unique_ptr<T> m_working;
    bool m_inFlight = false;
    Clock::TimePoint m_lastPollTime;
    UploadBackoff m_backoff;
};
