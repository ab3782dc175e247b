#pragma once

class LightDevice;

// The lines about a light that the device info log gets whenever the manager announces its connection: product,
// name, serial number, Wi-Fi band, firmware, connection and address.
class DeviceInfoLog final {
public:
    DeviceInfoLog() = delete;

    static void write(const LightDevice& device);
};
