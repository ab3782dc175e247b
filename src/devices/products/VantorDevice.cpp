#include "devices/products/VantorDevice.h"

#include "devices/products/ProductRules.h"

namespace {

// Older builds cannot install the shipped image.
constexpr int firstUpdatableBuild = 160;
// The first build that takes a display name.
constexpr int firstBuildWithDisplayName = 189;

} // namespace

QString VantorDevice::typeName() const
{
    return tr("Vantor");
}

QString VantorDevice::firmwareFileName() const
{
    return QStringLiteral("Firmware_Vantor");
}

bool VantorDevice::isFirmwareUpdateAvailable() const
{
    const std::optional<int> build = runningFirmwareBuild(*this);
    return build.has_value() && *build >= firstUpdatableBuild && *build < versionInfo().build;
}

bool VantorDevice::supportsSetAccessoryInfo() const
{
    return runsFirmwareBuildAtLeast(*this, firstBuildWithDisplayName);
}
