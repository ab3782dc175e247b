/*
 * Constant answers for this key light: neither battery nor accessory-info support depends on the
 * running firmware build.
 */
#include "devices/products/VantorKeshDevice.h"

QString VantorKeshDevice::typeName() const
{
    return tr("Vantor Kesh");
}

QString VantorKeshDevice::firmwareFileName() const
{
    return QStringLiteral("Firmware_Vantor_Kesh");
}

bool VantorKeshDevice::supportsSetAccessoryInfo() const
{
    return true;
}

bool VantorKeshDevice::hasBattery() const
{
    return true;
}
