#pragma once

#include "telemetry/core/PropertyValue.h"

#include <QString>

// Who a light is, as every usage event about a light reports it.
struct DeviceBaseInfo final {
    QString manufacturer;
    QString model;
    // The product's device type code.
    qint64 productId = 0;
    // The light's serial number.
    QString productUUID;

    // "manufacturer", "model", "product_id", "product_uuid".
    PropertyMap properties() const;

    bool operator==(const DeviceBaseInfo& other) const = default;
};
