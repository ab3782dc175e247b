/*
 * Answers what LightDevice asks about this model with fixed values that depend on no connection or
 * state.
 */
#include "devices/products/VantorVellDevice.h"

QString VantorVellDevice::typeName() const
{
    return tr("Vantor Vell");
}

QString VantorVellDevice::firmwareFileName() const
{
    return QStringLiteral("Firmware_Vantor_Vell");
}

bool VantorVellDevice::supportsSetAccessoryInfo() const
{
    return true;
}
