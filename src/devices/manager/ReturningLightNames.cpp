/*
 * Looks up a kept name by the serial number in the light's accessory info; without that info the
 * name stays kept for a later call.
 */
#include "devices/manager/ReturningLightNames.h"

#include "devices/light/LightDevice.h"

void ReturningLightNames::giveTo(LightDevice& light)
{
    const AccessoryInfo* info = light.currentAccessoryInfo();
    if (info == nullptr) {
        return;
    }
    const QString& serialNumber = info->serialNumber();
    if (m_names.contains(serialNumber)) {
        rename(light, m_names.take(serialNumber));
    }
}

void ReturningLightNames::rename(LightDevice& light, const QString& name)
{
    light.setName(name.isEmpty() ? light.internalName() : name);
}
