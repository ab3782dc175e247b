/*
 * Describes one light model through overrides, several of which ask usbDevice() on each call, so
 * their answers follow the current connection. Chunk size and retry count mirror each other: over
 * USB the first is inherited and the second fixed, and on the network it is the other way round.
 * Nothing is stored here.
 */
#include "devices/products/VantorVellRixDevice.h"

#include "devices/products/ProductRules.h"

QString VantorVellRixDevice::typeName() const
{
    return tr("Vantor Vell Rix");
}

QString VantorVellRixDevice::firmwareFileName() const
{
    return QStringLiteral("Firmware_Vantor_Vell_Rix");
}

int VantorVellRixDevice::firmwareUpdateChunkSize() const
{
    return usbDevice() ? LightDevice::firmwareUpdateChunkSize() : 8192;
}

int VantorVellRixDevice::firmwareUploadRetryCount() const
{
    // Over USB a failed piece ends the update at once.
    return usbDevice() ? 0 : LightDevice::firmwareUploadRetryCount();
}

double VantorVellRixDevice::usbResponseTimeout() const
{
    return 16.0;
}

bool VantorVellRixDevice::supportsWebSockets() const
{
    return !usbDevice();
}

bool VantorVellRixDevice::supportsUSBReports() const
{
    // Both conditions must hold: build 144 on USB gives false, and so does build 145 on the
    // network.
    return usbDevice() && runsFirmwareBuildAtLeast(*this, 145);
}

bool VantorVellRixDevice::supportsProperPowerMode() const
{
    return true;
}

std::optional<QString> VantorVellRixDevice::certificatesDirectoryName() const
{
    return QStringLiteral("pki_Vantor_Vell_Rix");
}

bool VantorVellRixDevice::supportsSetAccessoryInfo() const
{
    return true;
}

bool VantorVellRixDevice::supportsWifiLEDSetting() const
{
    return !usbDevice();
}

bool VantorVellRixDevice::supportsFavourite1LEDSetting() const
{
    return true;
}

bool VantorVellRixDevice::supportsFavourite2LEDSetting() const
{
    return true;
}

double VantorVellRixDevice::maximumBrightness() const
{
    // A reported supply limit is returned as it is; without one the inherited maximum applies.
    return powerSupplyMaximumBrightness(*this).value_or(LightDevice::maximumBrightness());
}
