#include "devices/manager/DeviceInfoLog.h"

#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/accessoryinfo/WifiInfo.h"
#include "foundation/logging/Logger.h"

void DeviceInfoLog::write(const LightDevice& device)
{
    const auto line = [](const QString& text) { public_os_log(LogCategory::DeviceInfo, LogLevel::Info, text); };
    line(QStringLiteral("Product     : %1").arg(device.typeName()));
    line(QStringLiteral("Display Name: %1").arg(device.name()));
    if (const AccessoryInfo* info = device.currentAccessoryInfo()) {
        line(QStringLiteral("Serial      : %1").arg(info->serialNumber()));
        if (info->wifiInfo() != nullptr && info->wifiInfo()->frequencyMHz().has_value()) {
            const double gigahertz = *info->wifiInfo()->frequencyMHz() / 1000.0;
            line(QStringLiteral("Wi-Fi       : %1 GHz").arg(gigahertz, 0, 'f', 1));
        }
    }
    line(QStringLiteral("Firmware    : %1").arg(device.firmwareDisplayVersion()));
    const QString connection = device.usbDevice() ? QStringLiteral("USB") : QStringLiteral("HTTP");
    line(QStringLiteral("Connection  : %1").arg(connection));
    if (const auto address = device.ipAddress()) {
        line(QStringLiteral("Path        : %1").arg(*address));
    }
}
