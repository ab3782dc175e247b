#pragma once

#include "devices/light/LightDevice.h"

// The first Vantor key light. Older builds cannot take a display name, and builds below 160 cannot take the shipped
// firmware image.
class VantorDevice final : public LightDevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VantorDevice)

public:
    using LightDevice::LightDevice;

    QString typeName() const override;
    QString firmwareFileName() const override;
    // Only from build 160 on, and only while the running build is older than the shipped image.
    bool isFirmwareUpdateAvailable() const override;
    // From build 189 on.
    bool supportsSetAccessoryInfo() const override;
};
