/*
 * Declares a light that replaces its base class's names and accessory-info answer and inherits the
 * rest, constructors included.
 */
#pragma once

#include "devices/light/LightDevice.h"

// The Vantor Vell key light.
class VantorVellDevice final : public LightDevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VantorVellDevice)

public:
    using LightDevice::LightDevice;

    QString typeName() const override;
    QString firmwareFileName() const override;
    bool supportsSetAccessoryInfo() const override;
};
