#pragma once

#include "devices/light/LightDevice.h"

// A light whose firmware constants a test chooses.
class FirmwareTestLight final : public LightDevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirmwareTestLight)

public:
    struct Constants {
        QString firmwareFileName = QString();
        int chunkSize = 4096;
        int retryCount = 10;
        bool receivesFirmware = true;
    };

    FirmwareTestLight(DeviceManagement& manager, std::optional<NetService> service, Constants constants,
                      QObject* parent = nullptr);
    ~FirmwareTestLight() override;
};
