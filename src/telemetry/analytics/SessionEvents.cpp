/*
 * Works out a session's length and assembles the properties of its end event. The length is
 * computed separately by duration, so that a session without a usable one can still be reported.
 */
#include "telemetry/analytics/SessionEvents.h"

#include <cmath>

SessionEndEvent::SessionEndEvent(std::optional<qint64> sessionDurationMs, PropertyValue::Date endTime,
                                 bool wasUnexpected, PropertyMap sessionAttributes)
    : m_sessionDurationMs(sessionDurationMs), m_endTime(endTime), m_wasUnexpected(wasUnexpected),
      m_sessionAttributes(std::move(sessionAttributes))
{
}

std::optional<qint64> SessionEndEvent::duration(std::optional<PropertyValue::Date> start, PropertyValue::Date end)
{
    if (!start) {
        return std::nullopt;
    }
    // The difference counts seconds: 1.2345 s gives 1234, while 0.0004 s is cut to 0 and yields
    // nothing. A NaN fails both comparisons below and yields nothing too.
    const double milliseconds = std::trunc((end - *start).count() * 1000.0);
    // Only a length a 64-bit count can hold; anything else is no session of ours.
    if (!(milliseconds > 0.0 && milliseconds < 9.2e18)) {
        return std::nullopt;
    }
    return static_cast<qint64>(milliseconds);
}

PropertyMap SessionEndEvent::properties() const
{
    PropertyMap properties{{QStringLiteral("was_unexpected"), m_wasUnexpected}};
    if (m_sessionDurationMs) {
        properties.insert_or_assign(QStringLiteral("session_duration_ms"), *m_sessionDurationMs);
    }
    for (const auto& [key, value] : m_sessionAttributes) {
        properties.insert_or_assign(key, value);
    }
    return properties;
}
