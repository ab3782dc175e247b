/*
 * Finds the known device code for a number, a text or a USB identifier pair, and answers nothing
 * when there is none. Text is parsed to a number and then takes the numeric lookup, so
 * allDeviceTypes decides what both accept. The USB path compares against its own constants.
 */
#include "foundation/lightvalues/DeviceType.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

constexpr quint16 usbVendorId = 0x0FD9;
constexpr quint16 usbProductId210 = 0x00A0;
constexpr quint16 usbProductId214 = 0x00BC;

} // namespace

std::optional<DeviceType> deviceTypeFromRawValue(qint64 value)
{
    // Searching the table instead of casting keeps an unlisted number, such as 55, from becoming
    // an enum value without a name.
    const auto found = std::find_if(allDeviceTypes.begin(), allDeviceTypes.end(),
                                    [value](DeviceType type) { return rawValue(type) == value; });
    if (found == allDeviceTypes.end()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<DeviceType> deviceTypeFromText(const QString& text)
{
    std::string digits = text.toStdString();
    // from_chars takes a minus sign but no plus sign, and a sign must be followed by a digit.
    if (!digits.empty() && digits.front() == '+') {
        digits.erase(0, 1);
        // Without this, "+-53" would lose its plus and parse as -53.
        if (!digits.empty() && digits.front() == '-') {
            return std::nullopt;
        }
    }
    qint64 value = 0;
    const char* end = digits.data() + digits.size();
    const auto [next, error] = std::from_chars(digits.data(), end, value, 10);
    // "+53" arrives here as "53" and is accepted. "53a" parses as 53 but stops before the end, a
    // lone "+" has become empty, and a number beyond 64 bits sets the error.
    if (digits.empty() || error != std::errc() || next != end) {
        return std::nullopt;
    }
    return deviceTypeFromRawValue(value);
}

std::optional<DeviceType> deviceTypeFromUsb(quint16 vendorId, quint16 productId)
{
    if (vendorId != usbVendorId) {
        return std::nullopt;
    }
    if (productId == usbProductId210) {
        return DeviceType::Code210;
    }
    if (productId == usbProductId214) {
        return DeviceType::Code214;
    }
    return std::nullopt;
}
