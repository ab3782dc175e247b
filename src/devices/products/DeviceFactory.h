#pragma once

#include "devices/discovery/NetService.h"
#include "foundation/lightvalues/DeviceType.h"

#include <memory>
#include <optional>

class DeviceManagement;
class LightDevice;
class USBDevice;

// Builds the light object of the right product class for a discovered service, and tells discovery whether a
// service without a usable device type code belongs to a light we support. No input makes it fail: a service that
// fits no product simply gets no light.
class DeviceFactory final {
public:
    DeviceFactory() = delete;

    // The TXT value "dt" read as a whole decimal number (optional sign, digits only) that is a known code.
    static std::optional<DeviceType> deviceType(const NetService& service);
    // A light of the class of the service's code; without a usable code, by model name (legacyDevice).
    static std::unique_ptr<LightDevice> device(const NetService& service, DeviceManagement& manager);
    // A light of the class of the USB product (vendor 0x0FD9: product 0x00BC or 0x00A0); nothing for any other device.
    static std::unique_ptr<LightDevice> device(std::shared_ptr<USBDevice> usbDevice, DeviceManagement& manager);
    // A light of the class whose model-name prefix begins the TXT value "md"; nothing without TXT data or match.
    static std::unique_ptr<LightDevice> legacyDevice(const NetService& service, DeviceManagement& manager);
    // Whether "md" begins with one of the model-name prefixes; a service that has TXT data but fits none is logged.
    static bool isLegacyServiceSupported(const NetService& service);
};
