#pragma once

#include "bluetooth/records/BluetoothDeviceInfo.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <vector>

// What one Bluetooth LE advertisement says, as far as the set-up looks at it, and the filter that decides whether it
// comes from a light to offer. A light advertises its set-up service first in the service list, manufacturer data of
// 3 bytes (5 in an older form) beginning with one of two company numbers, and the connectable flag.
struct SetupAdvertisement {
    // Manufacturer data begins with one of these, little-endian (on air D3 D2 or 82 0A); the rest is not examined.
    static constexpr std::array<quint16, 2> manufacturerIds{0xD2D3, 0x0A82};
    static constexpr qsizetype manufacturerDataLength = 3;
    static constexpr qsizetype legacyManufacturerDataLength = 5;

    std::vector<QUuid> serviceUuids;
    // The whole manufacturer-specific field: the company number, low byte first, then its data.
    std::optional<QByteArray> manufacturerData;
    std::optional<bool> connectable;

    // The model whose set-up service the advertisement leads with, or nothing when it is no light to offer. Without
    // services, without manufacturer data or led by another service, it is someone else's device and dropped
    // silently; a light-like advertisement that fails a later check is dropped with a logged reason naming
    // `peripheral`.
    std::optional<BluetoothDeviceInfo::Model> model(const std::vector<BluetoothDeviceInfo::Model>& models,
                                                    const QString& peripheral) const;
};
