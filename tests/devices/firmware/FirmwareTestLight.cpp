#include "tests/devices/firmware/FirmwareTestLight.h"

FirmwareTestLight::FirmwareTestLight(DeviceManagement& manager, std::optional<NetService> service, Constants constants,
                                     QObject* parent)
    : LightDevice(manager, std::move(service), parent), m_constants(std::move(constants))
{
}

FirmwareTestLight::~FirmwareTestLight() = default;
