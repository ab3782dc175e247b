#pragma once

class LightDevice;

// The line about a light that the device info log gets whenever the manager announces its connection: product,
// name, serial number, Wi-Fi band, firmware, connection and address, as "Label: value" fields in one line (a stream
// of lights that each come for a second costs one line each, not seven).
class DeviceInfoLog final {
public:
    DeviceInfoLog() = delete;

    static void write(const LightDevice& device);
};
