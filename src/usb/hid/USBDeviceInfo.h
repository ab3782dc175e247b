#pragma once

#include <QtGlobal>

#include <optional>

// One entry of the USB browser's matching list. Two entries are equal when vendor and product are, whatever the
// other fields hold.
struct USBDeviceInfo final {
    quint16 vendorId = 0;
    quint16 productId = 0;
    // Carried, not used for matching.
    quint16 firmwareVersion = 0;
    // Matched as well when set: the usage of the device's top-level collection.
    std::optional<quint16> usagePage;
    std::optional<quint16> usage;

    bool operator==(const USBDeviceInfo& other) const
    {
        return vendorId == other.vendorId && productId == other.productId;
    }

    bool matches(quint16 deviceVendorId, quint16 deviceProductId, std::optional<quint16> deviceUsagePage,
                 std::optional<quint16> deviceUsage) const
    {
        return vendorId == deviceVendorId && productId == deviceProductId &&
               (!usagePage || usagePage == deviceUsagePage) && (!usage || usage == deviceUsage);
    }
};
