#pragma once

#include "devices/light/LightDevice.h"

// The Vantor Kesh key light, which runs on a battery.
class VantorKeshDevice final : public LightDevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VantorKeshDevice)

public:
    using LightDevice::LightDevice;

    QString typeName() const override;
    QString firmwareFileName() const override;
    bool supportsSetAccessoryInfo() const override;
    bool hasBattery() const override;
};
