#pragma once

#include "platform/Clock.h"

#include <chrono>
#include <optional>

// Where the resolution of one followed service stands, and when it may begin again. A resolution runs for a found
// service until it gives an address or fails; one that failed is begun again only once the last began more than
// minimumAge ago, so that a light that does not answer costs the daemon one attempt a sweep at most. A resolved
// service's TXT record is followed from then on, whatever later resolutions give.
class ServiceResolution final {
public:
    enum class Phase {
        unresolved,
        resolving,
        resolved,
        // Resolved before, and resolving once more (it came back, maybe from elsewhere).
        resolvingAgain,
    };

    static constexpr std::chrono::milliseconds minimumAge{30000};

    Phase phase() const { return m_phase; }
    // Its address was resolved (and not forgotten since).
    bool isResolved() const { return m_phase == Phase::resolved || m_phase == Phase::resolvingAgain; }
    bool isResolving() const { return m_phase == Phase::resolving || m_phase == Phase::resolvingAgain; }
    // Its TXT record is followed: it was resolved at least once.
    bool isFollowed() const { return m_followed; }
    // When the last resolution began; none: the distant past.
    const std::optional<Clock::TimePoint>& lastStart() const { return m_lastStart; }

    // Neither resolved nor resolving, and the last resolution began more than minimumAge ago.
    bool isDue(Clock::TimePoint now) const;
    // Resolving, or the last resolution began minimumAge ago or less: the service is still coming up.
    bool isComingUp(Clock::TimePoint now) const;

    void begin(Clock::TimePoint now);
    void succeeded();
    void failed();
    // The resolution ended without an answer (stopped); a resolved service stays resolved.
    void stopped();
    // As if it had never been resolved; its TXT record is still followed.
    void forget();

private:
    Phase m_phase = Phase::unresolved;
    std::optional<Clock::TimePoint> m_lastStart;
    bool m_followed = false;
};
