#pragma once

#include "devices/light/LightDevice.h"

// The Vantor Rix key light, which pairs with a remote control from build 189 on.
class VantorRixDevice final : public LightDevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VantorRixDevice)

public:
    using LightDevice::LightDevice;

    QString typeName() const override;
    QString firmwareFileName() const override;
    bool supportsSetAccessoryInfo() const override;
    // From build 189 on.
    bool supportsRemoteControl() const override;
};
