/*
 * Collects labelled fields from the light's current state and logs them as one entry; Serial,
 * Wi-Fi and Path drop out when their source has no value, so a field is found by its label, not by
 * its position.
 */
#include "devices/manager/DeviceInfoLog.h"

#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/accessoryinfo/WifiInfo.h"
#include "foundation/logging/Logger.h"

#include <QStringList>

void DeviceInfoLog::write(const LightDevice& device)
{
    QStringList fields = {QStringLiteral("Product: %1").arg(device.typeName()),
                          QStringLiteral("Display Name: %1").arg(device.name())};
    if (const AccessoryInfo* info = device.currentAccessoryInfo()) {
        fields.append(QStringLiteral("Serial: %1").arg(info->serialNumber()));
        if (info->wifiInfo() != nullptr && info->wifiInfo()->frequencyMHz().has_value()) {
            // The division turns MHz into GHz, and one decimal is enough to tell the bands apart:
            // 2437 becomes 2.4 GHz, 5180 becomes 5.2 GHz.
            const double gigahertz = *info->wifiInfo()->frequencyMHz() / 1000.0;
            fields.append(QStringLiteral("Wi-Fi: %1 GHz").arg(gigahertz, 0, 'f', 1));
        }
    }
    fields.append(QStringLiteral("Firmware: %1").arg(device.firmwareDisplayVersion()));
    // Any light without a USB device counts as HTTP, even when it has no address.
    fields.append(
        QStringLiteral("Connection: %1").arg(device.usbDevice() ? QStringLiteral("USB") : QStringLiteral("HTTP")));
    if (const auto address = device.ipAddress()) {
        fields.append(QStringLiteral("Path: %1").arg(*address));
    }
    public_os_log(LogCategory::DeviceInfo, LogLevel::Info, fields.join(QStringLiteral(", ")));
}
