#pragma once

#include "devices/discovery/NetService.h"
#include "devices/light/ProductTraits.h"
#include "foundation/lightvalues/DeviceType.h"

#include <QLatin1String>

#include <memory>
#include <optional>
#include <vector>

class DeviceManagement;
class LightDevice;
class USBDevice;

// Which product a discovered light is: by the device type code it announces, or, for older lights that announce no
// usable code, by the beginning of their model name. Each row carries the product's traits and the class its
// light is made of: a plain light for most products, a class of its own where the behaviour differs.
class ProductTable final {
public:
    ProductTable() = delete;

    // The class a row's light is made of.
    enum class ProductClass { light, strano, oruStrano };

    struct Row {
        DeviceType deviceType;
        const ProductTraits* traits;
        ProductClass productClass;

        // A light of this product for a service, or for a device attached by USB, reporting to the manager.
        std::unique_ptr<LightDevice> make(DeviceManagement& manager, const NetService& service) const;
        std::unique_ptr<LightDevice> makeUSB(DeviceManagement& manager, std::shared_ptr<USBDevice> device) const;
    };

    struct ModelNameRow {
        // Compared with the beginning of the "md" value, letter case included.
        QLatin1String prefix;
        // The row of the product the model name stands for.
        const Row* product;

        std::unique_ptr<LightDevice> make(DeviceManagement& manager, const NetService& service) const
        {
            return product->make(manager, service);
        }
    };

    // One row per device type code, in the order of the codes' list.
    static const std::vector<Row>& rows();
    static const Row& row(DeviceType deviceType);
    // The model-name rows, in the order they are tried.
    static const std::vector<ModelNameRow>& modelNameRows();
    // The first model-name row whose prefix begins the model name, or nothing.
    static std::optional<ModelNameRow> modelNameRow(const QString& modelName);
};
