/*
 * Holds one brightness and temperature pair and converts it from and to JSON. fromJson() demands
 * the same two members that toJson() writes, so neither has a fallback. The setters store through
 * assignAndNotify(), while the enforced minimum is just looked up in the preferences for callers
 * to apply.
 */
#include "foundation/lightsettings/RemoteControlFavourite.h"

#include "foundation/config/Preferences.h"
#include "foundation/json/AssignAndNotify.h"
#include "foundation/json/StrictMemberReader.h"

RemoteControlFavourite::RemoteControlFavourite(double brightness, int temperature, QObject* parent)
    : QObject(parent), m_brightness(brightness), m_temperature(temperature)
{
}

Decoded<RemoteControlFavourite> RemoteControlFavourite::fromJson(const Json& json, const JsonPlace& place)
{
    StrictMemberReader reader(json, StrictMemberReader::Wording::Located, place);
    const double brightness = reader.requiredNumber("brightness");
    const int temperature = reader.requiredInteger<int>("temperature");
    // Both reads run before this check, so the two values may be used only once the reader reports
    // no error.
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    return std::make_unique<RemoteControlFavourite>(brightness, temperature);
}

Json RemoteControlFavourite::toJson() const
{
    return {{"brightness", m_brightness}, {"temperature", m_temperature}};
}

std::unique_ptr<RemoteControlFavourite> RemoteControlFavourite::copy() const
{
    return std::make_unique<RemoteControlFavourite>(m_brightness, m_temperature);
}

bool RemoteControlFavourite::isEqual(const RemoteControlFavourite& other) const
{
    // The brightness is compared exactly, with no tolerance: 50.0 and 50.001 differ, and a NaN
    // makes a record unequal even to its own copy.
    return m_brightness == other.m_brightness && m_temperature == other.m_temperature;
}

void RemoteControlFavourite::setBrightness(double brightness)
{
    assignAndNotify(this, m_brightness, brightness, &RemoteControlFavourite::brightnessChanged);
}

void RemoteControlFavourite::setTemperature(int temperature)
{
    assignAndNotify(this, m_temperature, temperature, &RemoteControlFavourite::temperatureChanged);
}

double RemoteControlFavourite::enforcedBrightnessMinimum(const Preferences& preferences)
{
    return preferences.doubleValue(DefaultsKey::enforcedBrightnessMinimum);
}
