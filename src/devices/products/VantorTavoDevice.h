#pragma once

#include "devices/light/LightDevice.h"

// The Vantor Tavo key light (USB product 0x00A0). It pairs with a remote control, its Wi-Fi LED indicator is a
// setting on the network from build 213 on, builds below 211 need the shipped firmware urgently, and its power supply
// may limit its brightness.
class VantorTavoDevice final : public LightDevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VantorTavoDevice)

public:
    using LightDevice::LightDevice;

    QString typeName() const override;
    QString firmwareFileName() const override;
    int criticalFirmwareBuildNumber() const override;
    bool supportsSetAccessoryInfo() const override;
    bool supportsRemoteControl() const override;
    // On the network from build 213 on; never over USB.
    bool supportsWifiLEDSetting() const override;
    // The power supply's limit when the light reported one.
    double maximumBrightness() const override;
};
