#include "VantorRixDevice.h"

#include "ProductRules.h"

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
