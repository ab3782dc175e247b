/*
 * Only remote control depends on the running firmware build here, so it stays off while that build
 * is unknown; the other answers are constants.
 */
#include "devices/products/VantorRixDevice.h"

#include "devices/products/ProductRules.h"

QString VantorRixDevice::typeName() const
{
    return tr("Vantor Rix");
}

QString VantorRixDevice::firmwareFileName() const
{
    return QStringLiteral("Firmware_Vantor_Rix");
}

bool VantorRixDevice::supportsSetAccessoryInfo() const
{
    return true;
}

bool VantorRixDevice::supportsRemoteControl() const
{
    // Pairing with a remote arrived with build 189.
    return runsFirmwareBuildAtLeast(*this, 189);
}
