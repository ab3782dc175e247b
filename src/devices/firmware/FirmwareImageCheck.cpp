#include "devices/firmware/FirmwareImageCheck.h"

#include "devices/firmware/FirmwareUpdate.h"
#include "devices/light/LightDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"

namespace {

// What the header of a file holds that was never written as an image: zeros, or the ones of erased memory.
constexpr int blankBuild = 0;
constexpr int erasedBuild = 0xFFFF;

} // namespace

std::optional<FirmwareImageProblem> FirmwareImageCheck::check(const FirmwareUpdate& image, const LightDevice& light)
{
    if (!light.productTraits().receivesFirmware) {
        return FirmwareImageProblem::productTakesNoFirmware;
    }
    if (image.buildNumber() == blankBuild || image.buildNumber() == erasedBuild) {
        return FirmwareImageProblem::blankVersion;
    }
    const AccessoryInfo* info = light.currentAccessoryInfo();
    if (info == nullptr || info->hardwareBoardType() < 0) {
        return FirmwareImageProblem::unknownBoard;
    }
    if (image.boardType() != info->hardwareBoardType()) {
        return FirmwareImageProblem::otherBoard;
    }
    return std::nullopt;
}
