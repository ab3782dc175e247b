#pragma once

#include "telemetry/usage/LightEvent.h"

// The light was switched on or off.
class LightsSwitchedEvent final : public LightsSettingsChangedEvent {
public:
    LightsSwitchedEvent(DeviceBaseInfo baseInfo, QString origin, bool lightsOn);

    bool lightsOn;

protected:
    PropertyMap ownProperties() const override;
};

// The light's brightness changed; in whole percent.
class LightsBrightnessChangedEvent final : public LightsSettingsChangedEvent {
public:
    LightsBrightnessChangedEvent(DeviceBaseInfo baseInfo, QString origin, qint64 brightness);

    qint64 brightness;

protected:
    PropertyMap ownProperties() const override;
};

// The light's white temperature changed; in mired.
class LightsColorTemperatureChangedEvent final : public LightsSettingsChangedEvent {
public:
    LightsColorTemperatureChangedEvent(DeviceBaseInfo baseInfo, QString origin, qint64 temperature);

    qint64 temperature;

protected:
    PropertyMap ownProperties() const override;
};

// A favourite colour was applied to the light; hue in whole degrees, saturation and brightness in whole percent.
class LightsFavoriteColorChangedEvent final : public LightsSettingsChangedEvent {
public:
    LightsFavoriteColorChangedEvent(DeviceBaseInfo baseInfo, QString origin, bool lightsOn, qint64 brightness,
                                    qint64 hue, qint64 saturation);

    bool lightsOn;
    qint64 brightness;
    qint64 hue;
    qint64 saturation;

protected:
    PropertyMap ownProperties() const override;
};

// A favourite scene was applied to the light.
class LightsFavoriteSceneChangedEvent final : public LightsSettingsChangedEvent {
public:
    LightsFavoriteSceneChangedEvent(DeviceBaseInfo baseInfo, QString origin, bool lightsOn, qint64 brightness,
                                    QString sceneName, qint64 numSceneElements);

    bool lightsOn;
    qint64 brightness;
    QString sceneName;
    // The colours the scene shows: its steps, or the colours of a script scene's parameters.
    qint64 numSceneElements;

protected:
    PropertyMap ownProperties() const override;
};
