#pragma once

#include "devices/light/LightDevice.h"

// The Vantor Vell Rix key light. On the network it speaks the secure WebSocket channel (and pushes its changes
// there), takes its firmware in 8192-byte pieces and has LED indicators for Wi-Fi and two favourites. Attached by
// USB (product 0x00BC) it is given 16 s per reply, takes 4096-byte pieces without any resend, has no Wi-Fi
// indicator, and from build 145 on pushes its changes as USB reports. Its power supply may limit its brightness.
class VantorVellRixDevice final : public LightDevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VantorVellRixDevice)

public:
    using LightDevice::LightDevice;

    QString typeName() const override;
    QString firmwareFileName() const override;
    int firmwareUpdateChunkSize() const override;
    int firmwareUploadRetryCount() const override;
    double usbResponseTimeout() const override;
    bool supportsWebSockets() const override;
    bool supportsUSBReports() const override;
    bool supportsProperPowerMode() const override;
    std::optional<QString> certificatesDirectoryName() const override;
    bool supportsSetAccessoryInfo() const override;
    bool supportsWifiLEDSetting() const override;
    bool supportsFavourite1LEDSetting() const override;
    bool supportsFavourite2LEDSetting() const override;
    // The power supply's limit when the light reported one.
    double maximumBrightness() const override;
};
