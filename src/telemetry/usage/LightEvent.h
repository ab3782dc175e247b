#pragma once

#include "telemetry/core/Trackable.h"
#include "telemetry/usage/DeviceBaseInfo.h"

// A usage event about one light: the light's identity, then the event's own properties. Should a key of both ever
// be the same, the event's own value is the one sent. No event carries a time of its own: the analytics client
// stamps it when it takes it.
class LightEvent : public Trackable {
public:
    PropertyMap properties() const final;

    DeviceBaseInfo baseInfo;

protected:
    explicit LightEvent(DeviceBaseInfo baseInfo) : baseInfo(std::move(baseInfo)) {}
    virtual PropertyMap ownProperties() const = 0;
};

// The five kinds of change to a light's values share one event name; which kind it was shows only in which
// properties are present. The origin is "ui" for the application's own controls and "padmira" for a change made
// through the local control server.
class LightsSettingsChangedEvent : public LightEvent {
public:
    QString eventName() const final;

    QString origin;

protected:
    LightsSettingsChangedEvent(DeviceBaseInfo baseInfo, QString origin)
        : LightEvent(std::move(baseInfo)), origin(std::move(origin))
    {
    }
    // "origin" and the given ones.
    PropertyMap withOrigin(PropertyMap properties) const;
};
