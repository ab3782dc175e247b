#pragma once

#include "telemetry/core/Trackable.h"

#include <optional>

// "$session_start", stamped with the session's launch time.
class SessionStartEvent final : public Trackable {
public:
    explicit SessionStartEvent(PropertyValue::Date launchTime) : m_launchTime(launchTime) {}

    QString eventName() const override { return QStringLiteral("$session_start"); }
    std::optional<PropertyValue::Date> timestamp() const override { return m_launchTime; }

private:
    PropertyValue::Date m_launchTime;
};

// "$session_end", stamped with the session's end: "was_unexpected", "session_duration_ms" when the session had a
// positive length, then the session's attributes, which replace the two on an equal key.
class SessionEndEvent final : public Trackable {
public:
    SessionEndEvent(std::optional<qint64> sessionDurationMs, PropertyValue::Date endTime, bool wasUnexpected,
                    PropertyMap sessionAttributes);

    // Whole milliseconds from start to end, cut toward zero; nothing without a start or when not positive.
    static std::optional<qint64> duration(std::optional<PropertyValue::Date> start, PropertyValue::Date end);

    QString eventName() const override { return QStringLiteral("$session_end"); }
    PropertyMap properties() const override;
    std::optional<PropertyValue::Date> timestamp() const override { return m_endTime; }

private:
    std::optional<qint64> m_sessionDurationMs;
    PropertyValue::Date m_endTime;
    bool m_wasUnexpected;
    PropertyMap m_sessionAttributes;
};
