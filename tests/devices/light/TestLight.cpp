#include "tests/devices/light/TestLight.h"

TestLight::TestLight(DeviceManagement& manager, std::optional<NetService> service, Capabilities capabilities,
                     QObject* parent)
    : LightDevice(manager, std::move(service), parent), m_capabilities(capabilities)
{
}

TestLight::~TestLight() = default;
