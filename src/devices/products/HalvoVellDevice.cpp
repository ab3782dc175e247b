/*
 * Answers the product questions with constants, so battery and accessory-info support hold
 * whatever firmware build is running.
 */
#include "devices/products/HalvoVellDevice.h"

QString HalvoVellDevice::typeName() const
{
    return tr("Halvo Vell");
}

QString HalvoVellDevice::firmwareFileName() const
{
    return QStringLiteral("Firmware_Halvo_Vell");
}

bool HalvoVellDevice::supportsSetAccessoryInfo() const
{
    return true;
}

bool HalvoVellDevice::hasBattery() const
{
    return true;
}
