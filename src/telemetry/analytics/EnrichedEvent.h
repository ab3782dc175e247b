#pragma once

#include "telemetry/analytics/StoredEvent.h"

#include <optional>

class Trackable;

// An event after enrichment: the context, then the super properties, then the event's own properties, each layer
// replacing equal keys of the one before, and over all of them the keys the client owns ("distinct_id",
// "$device_id", "$user_id" when known, "$time", "$insert_id").
struct EnrichedEvent final {
    QString eventName;
    PropertyMap properties;
    PropertyValue::Date timestamp;
    QString insertId;

    // `now` stamps an event without a time of its own.
    EnrichedEvent(const Trackable& event, const PropertyMap& contextProperties, const PropertyMap& superProperties,
                  const QString& distinctId, const QString& deviceId, const std::optional<QString>& userId,
                  PropertyValue::Date now);

    StoredEvent toStoredEvent() const;
};
