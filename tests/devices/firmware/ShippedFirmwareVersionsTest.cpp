#include "devices/firmware/ShippedFirmwareVersions.h"
#include "tests/devices/firmware/TestFirmwareImage.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString fileName = QStringLiteral("Firmware_VersionsTest");

QString shippedPath()
{
    return TestFirmwareImage::shippedFolder() + QLatin1Char('/') + fileName + QStringLiteral(".bin");
}

// Writes over the file where it is, as a copy onto it does: the same file, new contents.
void rewriteInPlace(const QByteArray& bytes)
{
    QFile file(shippedPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

struct Step {
    const char* label;
    std::function<void()> change;
    // The build the look finds; nothing when no image ships.
    std::optional<quint16> build;
};

// A version read once is kept for the lights that look after, but never past a change of the folder: an image
// added where none shipped, written over in place, replaced by another file or removed is what the next look finds.
TEST(ShippedFirmwareVersionsTest, EachLookFindsTheImageTheFolderHoldsThen)
{
    const auto image = [](quint16 build) { return TestFirmwareImage::make(1000 + build, {1, 0, build}, build); };
    const auto replace = [&image](quint16 build) { TestFirmwareImage::write(shippedPath(), image(build)); };
    QFile::remove(shippedPath());
    ShippedFirmwareVersions versions;
    const std::vector<Step> steps{
        {"none ships", [] {}, std::nullopt},
        {"added", [&replace] { replace(1); }, 1},
        {"looked for again", [] {}, 1},
        {"written over in place", [&image] { rewriteInPlace(image(2)); }, 2},
        {"replaced by another file", [&replace] { replace(3); }, 3},
        {"looked for again after the replacement", [] {}, 3},
        {"removed", [] { QFile::remove(shippedPath()); }, std::nullopt},
        {"added again", [&replace] { replace(4); }, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.change();
        const std::optional<FirmwareVersionInfo> found = versions.version(fileName);
        ASSERT_EQ(found.has_value(), step.build.has_value());
        if (found) {
            EXPECT_EQ(found->build, *step.build);
            EXPECT_EQ(found->version, QStringLiteral("1.0.%1").arg(*step.build));
        }
    }
    QFile::remove(shippedPath());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
