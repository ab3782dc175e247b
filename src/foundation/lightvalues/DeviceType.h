#pragma once

#include <QString>

#include <array>
#include <optional>

// The product code of a light model, as a light on the network announces it under the TXT key "dt" and as it follows
// from a USB light's vendor and product identifiers. Which product a code denotes is the product table's business.
enum class DeviceType {
    Code53 = 53,
    Code54 = 54,
    Code57 = 57,
    Code200 = 200,
    Code201 = 201,
    Code202 = 202,
    Code70 = 70,
    Code204 = 204,
    Code205 = 205,
    Code206 = 206,
    Code210 = 210,
    Code214 = 214,
};

// Every known code, in the order the product table lists them (70 stands after 202).
constexpr std::array<DeviceType, 12> allDeviceTypes = {
    DeviceType::Code53,  DeviceType::Code54,  DeviceType::Code57,  DeviceType::Code200,
    DeviceType::Code201, DeviceType::Code202, DeviceType::Code70,  DeviceType::Code204,
    DeviceType::Code205, DeviceType::Code206, DeviceType::Code210, DeviceType::Code214,
};

constexpr int rawValue(DeviceType type)
{
    return static_cast<int>(type);
}

// The known code with that value; nothing for any other number.
std::optional<DeviceType> deviceTypeFromRawValue(qint64 value);

// The code announced as text under "dt": an optional sign and decimal digits, nothing else (no blanks), within the
// 64-bit range, and one of the known codes.
std::optional<DeviceType> deviceTypeFromText(const QString& text);

// The code of a light attached by USB.
std::optional<DeviceType> deviceTypeFromUsb(quint16 vendorId, quint16 productId);
