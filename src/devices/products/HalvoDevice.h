/*
 * Declares a light that differs from its base class only in three overridden answers and inherits
 * its constructors.
 */
#pragma once

#include "devices/light/LightDevice.h"

// The Halvo ring light.
class HalvoDevice final : public LightDevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HalvoDevice)

public:
    using LightDevice::LightDevice;

    QString typeName() const override;
    QString firmwareFileName() const override;
    bool supportsSetAccessoryInfo() const override;
};
