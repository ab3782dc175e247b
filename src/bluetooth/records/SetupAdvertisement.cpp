/*
 * Decides whether an advertisement comes from a light to offer, running its checks in a fixed
 * order and leaving at the first that fails. The order also sets the logging: the tests on
 * services and presence of data stay silent, the later ones log their reason.
 */
#include "bluetooth/records/SetupAdvertisement.h"

#include "foundation/logging/Logger.h"

#include <QtEndian>

#include <algorithm>

std::optional<BluetoothDeviceInfo::Model>
SetupAdvertisement::model(const std::vector<BluetoothDeviceInfo::Model>& models, const QString& peripheral) const
{
    if (serviceUuids.empty() || !manufacturerData) {
        return std::nullopt;
    }
    // Only the first advertised service counts. Every model shares one layout, so the first model looked for is
    // the light's.
    if (models.empty() ||
        serviceUuids.front() != BluetoothDeviceInfo::uuid(BluetoothDeviceInfo::ShortId::setupService)) {
        return std::nullopt;
    }
    // A length of 5 is only logged and then meets the same checks as 3. Lengths such as 0 or 4 end
    // here, so the two-byte read below stays inside the data.
    const qsizetype length = manufacturerData->size();
    if (length == legacyManufacturerDataLength) {
        LD_LOG(Info, Bluetooth, QStringLiteral("peripheral: %1 legacy manufacturer data received").arg(peripheral));
    } else if (length != manufacturerDataLength) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("peripheral: %1 wrong manufacturer data length (need %2, got %3)")
                   .arg(peripheral, QString::number(manufacturerDataLength), QString::number(length)));
        return std::nullopt;
    }
    // The bytes 82 0A give 0x0A82 whatever the host's byte order.
    const auto manufacturer = qFromLittleEndian<quint16>(manufacturerData->constData());
    if (std::find(manufacturerIds.begin(), manufacturerIds.end(), manufacturer) == manufacturerIds.end()) {
        LD_LOG(Error, Bluetooth, QStringLiteral("peripheral: %1 device has mismatched manufacturer").arg(peripheral));
        return std::nullopt;
    }
    // A missing flag counts as not connectable.
    if (!connectable.value_or(false)) {
        LD_LOG(Error, Bluetooth, QStringLiteral("peripheral: %1 not connectable").arg(peripheral));
        return std::nullopt;
    }
    return models.front();
}
