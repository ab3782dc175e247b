#pragma once

#include "telemetry/core/PropertyValue.h"

// The attributes of the running session: kept in memory only, emptied when a session starts and sent with its end
// event. Runs on the telemetry worker.
class SessionAttributesManager final {
public:
    const PropertyMap& allAttributes() const { return m_attributes; }

    // Adds to an integer attribute; an absent attribute or one of another kind becomes the amount. A sum beyond the
    // 64-bit range saturates at its end.
    void increment(const QString& key, qint64 amount);
    void set(const QString& key, const PropertyValue& value);
    void reset();

private:
    PropertyMap m_attributes;
};
