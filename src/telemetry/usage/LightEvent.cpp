/*
 * Merges each light event's own properties over the light's identity, and gives the settings
 * events their shared name and origin.
 */
#include "telemetry/usage/LightEvent.h"

PropertyMap LightEvent::properties() const
{
    PropertyMap merged = baseInfo.properties();
    for (auto& [key, value] : ownProperties()) {
        merged.insert_or_assign(key, value);
    }
    return merged;
}

QString LightsSettingsChangedEvent::eventName() const
{
    return QStringLiteral("lights_settings_changed");
}

PropertyMap LightsSettingsChangedEvent::withOrigin(PropertyMap properties) const
{
    // Replaces an "origin" already among the given properties.
    properties.insert_or_assign(QStringLiteral("origin"), origin);
    return properties;
}
