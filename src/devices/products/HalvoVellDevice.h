#pragma once

#include "devices/light/LightDevice.h"

// The Halvo Vell ring light, which runs on a battery.
class HalvoVellDevice final : public LightDevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HalvoVellDevice)

public:
    using LightDevice::LightDevice;

    QString typeName() const override;
    QString firmwareFileName() const override;
    bool supportsSetAccessoryInfo() const override;
    bool hasBattery() const override;
};
