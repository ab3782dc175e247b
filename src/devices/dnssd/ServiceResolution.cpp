/*
 * Steps one service's resolution through its phases, keeping a repeat apart from a first attempt
 * so that a stopped repeat falls back to resolved.
 */
#include "devices/dnssd/ServiceResolution.h"

bool ServiceResolution::isDue(Clock::TimePoint now) const
{
    return m_phase == Phase::unresolved && !isComingUp(now);
}

bool ServiceResolution::isComingUp(Clock::TimePoint now) const
{
    // At exactly 30000 ms the service still counts as coming up, so isDue stays false.
    return isResolving() || (m_lastStart.has_value() && now - *m_lastStart <= minimumAge);
}

void ServiceResolution::begin(Clock::TimePoint now)
{
    m_lastStart = now;
    m_phase = isResolved() ? Phase::resolvingAgain : Phase::resolving;
}

void ServiceResolution::succeeded()
{
    m_phase = Phase::resolved;
    m_followed = true;
}

void ServiceResolution::failed()
{
    // Unlike stopped, this also ends an earlier resolved phase; the start time stays, so isDue
    // still holds back the next attempt.
    m_phase = Phase::unresolved;
}

void ServiceResolution::stopped()
{
    m_phase = isResolved() ? Phase::resolved : Phase::unresolved;
}

void ServiceResolution::forget()
{
    m_phase = Phase::unresolved;
    m_lastStart.reset();
}
