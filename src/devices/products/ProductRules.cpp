/*
 * Reads the firmware build and the brightness limit out of a light's current accessory info,
 * turning a missing pointer into an empty optional so that callers need no null checks.
 */
#include "devices/products/ProductRules.h"

#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/accessoryinfo/PowerInfo.h"

std::optional<int> runningFirmwareBuild(const LightDevice& device)
{
    const AccessoryInfo* info = device.currentAccessoryInfo();
    return info != nullptr ? std::optional<int>(info->firmwareBuildNumber()) : std::nullopt;
}

bool runsFirmwareBuildAtLeast(const LightDevice& device, int build)
{
    const std::optional<int> running = runningFirmwareBuild(device);
    // For a build of 189, a running 189 passes; 188 or an unknown build fails.
    return running.has_value() && *running >= build;
}

std::optional<double> powerSupplyMaximumBrightness(const LightDevice& device)
{
    const AccessoryInfo* info = device.currentAccessoryInfo();
    if (info == nullptr || info->powerInfo() == nullptr) {
        return std::nullopt;
    }
    return info->powerInfo()->maximumBrightness();
}
