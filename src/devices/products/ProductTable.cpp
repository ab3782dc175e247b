#include "devices/products/ProductTable.h"

#include "devices/products/HalvoDevice.h"
#include "devices/products/HalvoVellDevice.h"
#include "devices/products/OruStranoDevice.h"
#include "devices/products/StranoDevice.h"
#include "devices/products/StranoQuenDevice.h"
#include "devices/products/VantorDevice.h"
#include "devices/products/VantorKeshDevice.h"
#include "devices/products/VantorRixDevice.h"
#include "devices/products/VantorTavoDevice.h"
#include "devices/products/VantorVellDevice.h"
#include "devices/products/VantorVellRixDevice.h"

#include <algorithm>

namespace {

template <typename Product> std::unique_ptr<LightDevice> make(DeviceManagement& manager, const NetService& service)
{
    return std::make_unique<Product>(manager, service);
}

template <typename Product>
std::unique_ptr<LightDevice> makeUSB(DeviceManagement& manager, std::shared_ptr<USBDevice> device)
{
    return std::make_unique<Product>(manager, std::move(device));
}

template <typename Product> ProductTable::Row productRow(DeviceType deviceType)
{
    return {deviceType, &Product::staticMetaObject, &make<Product>, &makeUSB<Product>};
}

template <typename Product> ProductTable::ModelNameRow productModelNameRow(const char* prefix)
{
    return {QLatin1String(prefix), &Product::staticMetaObject, &make<Product>};
}

} // namespace

const std::vector<ProductTable::Row>& ProductTable::rows()
{
    static const std::vector<Row> table = {
        productRow<VantorDevice>(DeviceType::Code53),      productRow<OruStranoDevice>(DeviceType::Code54),
        productRow<StranoDevice>(DeviceType::Code57),      productRow<VantorVellDevice>(DeviceType::Code200),
        productRow<HalvoDevice>(DeviceType::Code201),      productRow<VantorKeshDevice>(DeviceType::Code202),
        productRow<StranoDevice>(DeviceType::Code70),      productRow<HalvoVellDevice>(DeviceType::Code204),
        productRow<VantorRixDevice>(DeviceType::Code205),  productRow<StranoQuenDevice>(DeviceType::Code206),
        productRow<VantorTavoDevice>(DeviceType::Code210), productRow<VantorVellRixDevice>(DeviceType::Code214),
    };
    return table;
}

const ProductTable::Row& ProductTable::row(DeviceType deviceType)
{
    const auto& table = rows();
    const auto found =
        std::find_if(table.begin(), table.end(), [deviceType](const Row& r) { return r.deviceType == deviceType; });
    if (found == table.end()) {
        qFatal("product table has no row for device type %d", rawValue(deviceType));
    }
    return *found;
}

const std::vector<ProductTable::ModelNameRow>& ProductTable::modelNameRows()
{
    static const std::vector<ModelNameRow> table = {
        productModelNameRow<VantorDevice>("Vantor"),
        productModelNameRow<OruStranoDevice>("Oru Strano"),
    };
    return table;
}

std::optional<ProductTable::ModelNameRow> ProductTable::modelNameRow(const QString& modelName)
{
    for (const ModelNameRow& candidate : modelNameRows()) {
        if (modelName.startsWith(candidate.prefix, Qt::CaseSensitive)) {
            return candidate;
        }
    }
    return std::nullopt;
}
