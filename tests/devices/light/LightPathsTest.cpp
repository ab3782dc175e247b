/*
 * Guards the dotted property paths of a light, which are plain names that the compiler cannot
 * check against the types they lead through. One part walks each path over the declared property
 * types without needing a live light. The other follows one path on a real light and expects a
 * call both when a record is replaced and when a value inside it changes.
 */
#include "devices/light/LightPaths.h"
#include "tests/devices/light/RecordingDeviceManagement.h"
#include "tests/devices/light/TestLight.h"
#include "tests/support/LightRecords.h"
#include "tests/support/services/TestDeviceServices.h"

#include "foundation/lightvalues/LightValues.h"
#include "platform/PathObserver.h"

#include <QMetaProperty>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The first name of the path that the type declared on its way lacks, read from the declared property types alone,
// so that names below a record a light has not received yet are checked as well; none when all are there.
std::optional<QString> missingName(const QMetaObject* type, const QString& path)
{
    const QStringList names = path.split(u'.');
    for (qsizetype depth = 0; depth < names.size(); ++depth) {
        // A type without a meta object ends the walk: in "name.length" the name is a string, so
        // the type is null at the second step and "length" is reported as missing.
        const int index = type == nullptr ? -1 : type->indexOfProperty(names[depth].toLatin1().constData());
        if (index < 0) {
            return names[depth];
        }
        // For a property that points to a QObject type this is the meta object of the class
        // pointed to. It may become null after the last name, where nothing reads it any more.
        type = type->property(index).metaType().metaObject();
    }
    return std::nullopt;
}

class LightPathsTest : public testing::TestWithParam<PropertyPath> {};

TEST_P(LightPathsTest, EveryNameIsAPropertyOfTheRecordItLeadsThrough)
{
    const QString path = GetParam().toString();
    EXPECT_EQ(missingName(&LightDevice::staticMetaObject, path), std::nullopt) << path.toStdString();
}

// The paths are listed by hand, so a new one is checked only once it is added here.
INSTANTIATE_TEST_SUITE_P(
    All, LightPathsTest,
    testing::Values(LightPaths::name, LightPaths::hidden, LightPaths::apiAccessDisabled, LightPaths::isRemotePaired,
                    LightPaths::isRemoteConnected, LightPaths::pairingActionLocalizedString,
                    LightPaths::pairedStateLocalizedString, LightPaths::connectedRemoteControlImage,
                    LightPaths::lightIsOn, LightPaths::temperature, LightPaths::hue, LightPaths::saturation,
                    LightPaths::brightness, LightPaths::temperatureBased, LightPaths::scene,
                    LightPaths::sceneParameters, LightPaths::originalScene, LightPaths::serialNumber,
                    LightPaths::firmwareBuildNumber, LightPaths::powerMode, LightPaths::maximumBrightness,
                    LightPaths::maximumLumen, LightPaths::remotePairing, LightPaths::remotePaired,
                    LightPaths::remoteAccessoryId, LightPaths::remoteFirmwareVersion, LightPaths::batteryStatus,
                    LightPaths::batteryLevel, LightPaths::batteryPowerSource, LightPaths::batteryImageName,
                    LightPaths::batteryVoltage, LightPaths::wifiRssi, LightPaths::wifiSignalStrength,
                    LightPaths::wifiSignalStrengthPercentage, LightPaths::wifiSsid, LightPaths::wifiFrequency,
                    LightPaths::powerOnBehavior, LightPaths::powerOnTemperature, LightPaths::powerOnHue,
                    LightPaths::powerOnSaturation, LightPaths::powerOnTemperatureBased, LightPaths::powerOnBrightness,
                    LightPaths::bypassBattery, LightPaths::energySavingEnabled,
                    LightPaths::energySavingMinimumBatteryLevel, LightPaths::energySavingBrightnessAdjustmentEnabled,
                    LightPaths::energySavingBrightness, LightPaths::ledIndicator, LightPaths::remoteTargetLux));

// Tests the checker itself: if missingName() always returned nothing, every path above would pass.
// In "currentLightValues.heu" the first name is found and leads to the values' type, which lacks
// the second.
TEST(LightPathsCheckTest, AMisspeltNameIsFound)
{
    EXPECT_EQ(missingName(&LightDevice::staticMetaObject, QStringLiteral("currentLightValues.heu")), u"heu");
    EXPECT_EQ(missingName(&LightDevice::staticMetaObject, QStringLiteral("name.length")), u"length");
}

TEST(LightPathsFollowTest, ANamedPathFiresWhenTheLightsValueOrItsRecordChanges)
{
    TestDeviceServices services;
    RecordingDeviceManagement manager(services.services);
    TestLight light(manager, std::nullopt);
    // Declared before the observer, whose callback refers to it, so that it outlives the observer.
    QVariantList hues;
    PathObserver observer(&light, LightPaths::hue.toString(), [&hues](const QVariant& hue) { hues.append(hue); });

    auto values = std::make_unique<LightValues>(false, 0.0);
    // Set before the light gets the record, so 120 can reach the observer only through the
    // adoption of the record.
    values->setHue(120);
    light.setCurrentLightValues(std::move(values), wholeRecordKey());
    // Changes the hue in place, with the record staying the same, which is the second way a path
    // has to fire.
    workingValues(light).setHue(240);
    // One call comes before the 120 and its value is left unchecked; then follow 120 from the new
    // record and 240 from the edit. Asserted, because the lines below index into the list.
    ASSERT_EQ(hues.size(), 3);
    EXPECT_EQ(hues[1].toDouble(), 120);
    EXPECT_EQ(hues[2].toDouble(), 240);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
