#include "devices/firmware/FirmwareImageCheck.h"
#include "devices/firmware/FirmwareUpdate.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "tests/devices/firmware/FirmwareTestLight.h"
#include "tests/devices/firmware/TestFirmwareImage.h"
#include "tests/devices/light/RecordingDeviceManagement.h"
#include "tests/support/LightRecords.h"
#include "tests/support/services/TestDeviceServices.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

constexpr quint16 lightsBoard = 214;

struct CheckCase {
    const char* name;
    quint16 imageBoard;
    quint16 imageBuild;
    // The light's accessory info, none when empty.
    Json accessoryInfo;
    bool receivesFirmware;
    std::optional<FirmwareImageProblem> problem;
};

Json reporting(int boardType)
{
    return Json{{"serialNumber", "SN-CHECK"}, {"hardwareBoardType", boardType}, {"firmwareBuildNumber", 230}};
}

TEST(FirmwareImageCheckTest, SendsOnlyAnImageWithAVersionBuiltForTheLightsBoard)
{
    const std::vector<CheckCase> cases = {
        {"built for the light", lightsBoard, 300, reporting(lightsBoard), true, std::nullopt},
        {"an older build for the light", lightsBoard, 12, reporting(lightsBoard), true, std::nullopt},
        {"built for another board", lightsBoard + 1, 300, reporting(lightsBoard), true,
         FirmwareImageProblem::otherBoard},
        {"board zero is not a wildcard", 0, 300, reporting(lightsBoard), true, FirmwareImageProblem::otherBoard},
        {"a zeroed header", lightsBoard, 0, reporting(lightsBoard), true, FirmwareImageProblem::blankVersion},
        {"an erased header", lightsBoard, 0xFFFF, reporting(lightsBoard), true, FirmwareImageProblem::blankVersion},
        {"a light that has not reported itself", lightsBoard, 300, Json(), true, FirmwareImageProblem::unknownBoard},
        {"a light without a board type", lightsBoard, 300, Json{{"serialNumber", "SN-CHECK"}}, true,
         FirmwareImageProblem::unknownBoard},
        {"a product that takes no firmware", lightsBoard, 300, reporting(lightsBoard), false,
         FirmwareImageProblem::productTakesNoFirmware},
    };
    TestDeviceServices services;
    RecordingDeviceManagement manager(services.services);
    QTemporaryDir folder;
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareTestLight light(manager, std::nullopt, {.receivesFirmware = c.receivesFirmware});
        if (!c.accessoryInfo.is_null()) {
            light.setCurrentAccessoryInfo(AccessoryInfo::fromJson(c.accessoryInfo).take(), wholeRecordKey());
        }
        const QString path = folder.filePath(QStringLiteral("image.bin"));
        TestFirmwareImage::write(path, TestFirmwareImage::make(1000, {2, 0, 0}, c.imageBuild, c.imageBoard));
        const FirmwareUpdate::Loaded image = FirmwareUpdate::load(path, 4096);
        ASSERT_TRUE(image);

        EXPECT_EQ(FirmwareImageCheck::check(*image.get(), light), c.problem);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
