/*
 * Fixed answers for this ring light, none of which depends on the running firmware build.
 */
#include "devices/products/HalvoDevice.h"

QString HalvoDevice::typeName() const
{
    return tr("Halvo");
}

QString HalvoDevice::firmwareFileName() const
{
    return QStringLiteral("Firmware_Halvo");
}

bool HalvoDevice::supportsSetAccessoryInfo() const
{
    return true;
}
