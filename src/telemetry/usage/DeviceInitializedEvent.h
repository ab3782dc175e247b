#pragma once

#include "telemetry/usage/LightEvent.h"

// A light has been found and has told who it is: its firmware, its Wi-Fi link, its remote and how it is attached.
class DeviceInitializedEvent final : public LightEvent {
public:
    DeviceInitializedEvent(DeviceBaseInfo baseInfo, QString firmwareVersion, qint64 firmwareBuildNumber,
                           qint64 wifiFrequency, qint64 wifiRSSI, bool remotePaired, QString connectionType,
                           qint64 maxBrightnessPercentage);

    QString eventName() const override;

    QString firmwareVersion;
    qint64 firmwareBuildNumber;
    qint64 wifiFrequency;
    qint64 wifiRSSI;
    bool remotePaired;
    // "usb" or "wifi".
    QString connectionType;
    qint64 maxBrightnessPercentage;

protected:
    PropertyMap ownProperties() const override;
};
