/*
 * Builds the final property map of an event by laying maps over one another, later ones winning,
 * and hands it on in the form that the store keeps.
 */
#include "telemetry/analytics/EnrichedEvent.h"

#include "telemetry/core/Trackable.h"

namespace {

// insert_or_assign lets the layer win; a plain insert would keep the older value.
void mergeInto(PropertyMap& properties, const PropertyMap& layer)
{
    for (const auto& [key, value] : layer) {
        properties.insert_or_assign(key, value);
    }
}

} // namespace

EnrichedEvent::EnrichedEvent(const Trackable& event, const PropertyMap& contextProperties,
                             const PropertyMap& superProperties, const QString& distinctId, const QString& deviceId,
                             const std::optional<QString>& userId, PropertyValue::Date now)
    : eventName(event.eventName()), properties(contextProperties), timestamp(event.timestamp().value_or(now)),
      insertId(StoredEvent::newInsertId())
{
    // A key "plan" in all three layers ends with the event's own value.
    mergeInto(properties, superProperties);
    mergeInto(properties, event.properties());
    properties.insert_or_assign(QStringLiteral("distinct_id"), distinctId);
    properties.insert_or_assign(QStringLiteral("$device_id"), deviceId);
    if (userId) {
        properties.insert_or_assign(QStringLiteral("$user_id"), *userId);
    }
    // Taken from the members, so the properties and the fields of the stored event agree.
    properties.insert_or_assign(QStringLiteral("$time"), StoredEvent::milliseconds(timestamp));
    properties.insert_or_assign(QStringLiteral("$insert_id"), insertId);
}

StoredEvent EnrichedEvent::toStoredEvent() const
{
    return {eventName, properties, timestamp, insertId};
}
