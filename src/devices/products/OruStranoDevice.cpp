#include "devices/products/OruStranoDevice.h"

#include "devices/light/DeviceManagement.h"
#include "foundation/lightvalues/DeviceType.h"

bool OruStranoDevice::apiAccessDisabled() const
{
    return m_apiForbidden;
}

std::optional<DeviceType> OruStranoDevice::deviceType() const
{
    return DeviceType::Code54;
}

void OruStranoDevice::updateApiForbidden(bool forbidden)
{
    if (forbidden == m_apiForbidden) {
        return;
    }
    m_apiForbidden = forbidden;
    // The power-on behaviour cannot be changed while the API is closed; the settings show behaviour 0.
    if (forbidden) {
        setPowerOnBehavior(0);
    }
    emit apiAccessDisabledChanged();
    manager().report(DeviceEvent::deviceApiEnabledDidChange, this);
}
