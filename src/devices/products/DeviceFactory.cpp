/*
 * Turns a discovered network service or an attached USB device into a light by finding its row in
 * the product table and letting that row build the object. A network service is matched by its
 * type code first, and by its model name only when it has no usable code. A USB device is matched
 * by its vendor and product IDs alone, with no second attempt.
 */
#include "devices/products/DeviceFactory.h"

#include "devices/light/LightDevice.h"
#include "devices/products/ProductTable.h"
#include "foundation/logging/Logger.h"
#include "usb/hid/USBDevice.h"

namespace {

std::optional<QString> modelName(const NetService& service)
{
    return service.txtRecordValue(QStringLiteral("md"));
}

} // namespace

std::optional<DeviceType> DeviceFactory::deviceType(const NetService& service)
{
    const std::optional<QString> text = service.txtRecordValue(QStringLiteral("dt"));
    return text.has_value() ? deviceTypeFromText(*text) : std::nullopt;
}

std::unique_ptr<LightDevice> DeviceFactory::device(const NetService& service, DeviceManagement& manager)
{
    const std::optional<DeviceType> type = deviceType(service);
    if (!type.has_value()) {
        return legacyDevice(service, manager);
    }
    // The lookup ends the program through qFatal when a type has no row, so a new device type
    // needs its row too.
    return ProductTable::row(*type).make(manager, service);
}

std::unique_ptr<LightDevice> DeviceFactory::device(std::shared_ptr<USBDevice> usbDevice, DeviceManagement& manager)
{
    // The IDs are read through the pointer before it is moved on, so it must not be null.
    const std::optional<DeviceType> type = deviceTypeFromUsb(usbDevice->vendorID(), usbDevice->productID());
    return type.has_value() ? ProductTable::row(*type).makeUSB(manager, std::move(usbDevice)) : nullptr;
}

std::unique_ptr<LightDevice> DeviceFactory::legacyDevice(const NetService& service, DeviceManagement& manager)
{
    const std::optional<QString> model = modelName(service);
    // The prefix match minds letter case: "Vantor 2" finds the row with the prefix "Vantor",
    // "vantor 2" finds none.
    const auto row = model.has_value() ? ProductTable::modelNameRow(*model) : std::nullopt;
    return row.has_value() ? row->make(manager, service) : nullptr;
}

bool DeviceFactory::isLegacyServiceSupported(const NetService& service)
{
    if (service.txtRecordData().isEmpty()) {
        return false;
    }
    const std::optional<QString> model = modelName(service);
    if (model.has_value() && ProductTable::modelNameRow(*model).has_value()) {
        return true;
    }
    LD_LOG(Debug, General,
           QStringLiteral("%1 device with name %2 not supported")
               .arg(QStringLiteral("isLegacyServiceSupported(_:)"), model.value_or(QStringLiteral("--"))));
    return false;
}
