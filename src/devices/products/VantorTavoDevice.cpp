/*
 * Mixes constant answers with two that follow the light's state, the Wi-Fi indicator setting and
 * the brightness maximum.
 */
#include "devices/products/VantorTavoDevice.h"

#include "devices/products/ProductRules.h"

QString VantorTavoDevice::typeName() const
{
    return tr("Vantor Tavo");
}

QString VantorTavoDevice::firmwareFileName() const
{
    return QStringLiteral("Firmware_Vantor_Tavo");
}

int VantorTavoDevice::criticalFirmwareBuildNumber() const
{
    return 211;
}

bool VantorTavoDevice::supportsSetAccessoryInfo() const
{
    return true;
}

bool VantorTavoDevice::supportsRemoteControl() const
{
    return true;
}

bool VantorTavoDevice::supportsWifiLEDSetting() const
{
    // An attached USB device rules the setting out, even with build 213.
    return !usbDevice() && runsFirmwareBuildAtLeast(*this, 213);
}

double VantorTavoDevice::maximumBrightness() const
{
    // Without a reported limit the base class maximum applies.
    return powerSupplyMaximumBrightness(*this).value_or(LightDevice::maximumBrightness());
}
