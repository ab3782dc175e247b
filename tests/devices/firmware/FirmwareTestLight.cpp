#include "tests/devices/firmware/FirmwareTestLight.h"

FirmwareTestLight::FirmwareTestLight(DeviceManagement& manager, std::optional<NetService> service, Constants constants,
                                     QObject* parent)
    : LightDevice(manager, std::move(service),
                  ProductTraits{
                      .firmwareFileName = constants.firmwareFileName,
                      .firmwareUpdateChunkSize = constants.chunkSize,
                      .firmwareUploadRetryCount = constants.retryCount,
                      .receivesFirmware = constants.receivesFirmware,
                  },
                  parent)
{
}

FirmwareTestLight::~FirmwareTestLight() = default;
