/*
 * Names the event for a newly identified light and supplies its firmware, connection and
 * brightness values; the base class merges them with the light's identity.
 */
#include "telemetry/usage/DeviceInitializedEvent.h"

// Parameters share the members' names: inside the parentheses the parameter is meant. The strings
// and baseInfo are moved from, so code added to the body would see the members, not these, only
// through this->.
DeviceInitializedEvent::DeviceInitializedEvent(DeviceBaseInfo baseInfo, QString firmwareVersion,
                                               qint64 firmwareBuildNumber, qint64 wifiFrequency, qint64 wifiRSSI,
                                               bool remotePaired, QString connectionType,
                                               qint64 maxBrightnessPercentage)
    : LightEvent(std::move(baseInfo)), firmwareVersion(std::move(firmwareVersion)),
      firmwareBuildNumber(firmwareBuildNumber), wifiFrequency(wifiFrequency), wifiRSSI(wifiRSSI),
      remotePaired(remotePaired), connectionType(std::move(connectionType)),
      maxBrightnessPercentage(maxBrightnessPercentage)
{
}

QString DeviceInitializedEvent::eventName() const
{
    return QStringLiteral("device_initialized");
}

// Every key is sent each time, so a zero Wi-Fi value is reported as zero, not left out.
PropertyMap DeviceInitializedEvent::ownProperties() const
{
    return {
        {QStringLiteral("firmware_version"), firmwareVersion},
        {QStringLiteral("firmware_build_number"), firmwareBuildNumber},
        {QStringLiteral("wifi_frequency"), wifiFrequency},
        {QStringLiteral("wifi_rssi"), wifiRSSI},
        {QStringLiteral("remote_paired"), remotePaired},
        {QStringLiteral("connection_type"), connectionType},
        {QStringLiteral("max_brightness_percentage"), maxBrightnessPercentage},
    };
}
