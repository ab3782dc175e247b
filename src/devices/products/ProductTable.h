#pragma once

#include "devices/discovery/NetService.h"
#include "foundation/lightvalues/DeviceType.h"

#include <QLatin1String>

#include <memory>
#include <optional>
#include <vector>

class DeviceManagement;
class LightDevice;
class USBDevice;
struct QMetaObject;

// Which product class a discovered light gets: by the device type code it announces, or, for older lights that
// announce no usable code, by the beginning of their model name.
class ProductTable final {
public:
    ProductTable() = delete;

    // Makes a light of one product class for a service, reporting to the manager.
    using Maker = std::unique_ptr<LightDevice> (*)(DeviceManagement& manager, const NetService& service);
    // The same for a light attached by USB, whose code follows from its USB product.
    using USBMaker = std::unique_ptr<LightDevice> (*)(DeviceManagement& manager, std::shared_ptr<USBDevice> device);

    struct Row {
        DeviceType deviceType;
        const QMetaObject* productClass;
        Maker make;
        USBMaker makeUSB;
    };

    struct ModelNameRow {
        // Compared with the beginning of the "md" value, letter case included.
        QLatin1String prefix;
        const QMetaObject* productClass;
        Maker make;
    };

    // One row per device type code, in the order of the codes' list.
    static const std::vector<Row>& rows();
    static const Row& row(DeviceType deviceType);
    // The model-name rows, in the order they are tried.
    static const std::vector<ModelNameRow>& modelNameRows();
    // The first model-name row whose prefix begins the model name, or nothing.
    static std::optional<ModelNameRow> modelNameRow(const QString& modelName);
};
