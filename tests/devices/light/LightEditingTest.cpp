/*
 * Checks what edits do to a light's working values and settings: clamping, leaving or playing
 * scenes, switching between white and colour, and LED indicator brightness. The fixture hands out
 * a light that has both working records but no service and no confirmed values, so an edit shows
 * directly in the current records. Where a test needs a starting state that the light's own
 * setters would refuse or alter, it writes to the working record directly. A block of compile-time
 * checks in between ensures that readers outside the light get its records as const only.
 */
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"

#include "foundation/accessoryinfo/BluetoothInfo.h"
#include "foundation/accessoryinfo/PowerInfo.h"
#include "foundation/accessoryinfo/WifiInfo.h"
#include "foundation/lightsettings/LEDIndicatorSetting.h"
#include "foundation/lightsettings/RemoteControlAutoMode.h"
#include "foundation/lightsettings/RemoteControlInfo.h"
#include "foundation/lightsettings/RemoteControlSetting.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/SceneElement.h"

#include <QColor>

#include <type_traits>
#include <utility>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Returns an owned scene. Setting a scene hands over that ownership, so the tests parse a new one
// for each use.
std::unique_ptr<LightScene> scene(const char* json)
{
    return LightScene::fromJson(JsonCoding::parse(QByteArray(json)).value()).take();
}

// Working settings with the given LED indicators, each at brightness 50.
std::unique_ptr<LightSettings> settingsWithIndicators(const QStringList& keys)
{
    auto settings = std::make_unique<LightSettings>(3.0, 100.0, false);
    LightSettings::LEDIndicatorTable table;
    for (const QString& key : keys) {
        // The table owns its entries through unique pointers, so it cannot be copied and has to be
        // moved into the settings.
        table.emplace(key, std::make_unique<LEDIndicatorSetting>(50, std::nullopt));
    }
    settings->setLedIndicator(std::move(table));
    return settings;
}

// Reads the stored entry itself, past the light's accessors, which also take the light's
// capabilities into account. The key must be in the table.
int indicator(const LightDevice& light, const QString& key)
{
    return light.currentLightSettings()->ledIndicator()->at(key)->brightness();
}

class LightEditingTest : public LightTestFixture {
protected:
    // Both working records are put in place because the setters do nothing without them. With no
    // service the light has no base URL, so an edit cannot turn into a request.
    std::unique_ptr<TestLight> light(TestLight::Capabilities capabilities = {})
    {
        auto light = std::make_unique<TestLight>(m_rig.management(), std::nullopt, capabilities);
        light->setCurrentLightValues(std::make_unique<LightValues>(true, 0.0), wholeRecordKey());
        light->setCurrentLightSettings(std::make_unique<LightSettings>(3.0, 100.0, true), wholeRecordKey());
        return light;
    }
};

// In the last two cases the minimum of 20 lies above the maximum of 10. With the maximum applied
// last, 50 becomes 10, and 0 is first raised to 20 and then cut to 10. The other order would give
// 20, beyond what the light can do, and std::clamp is undefined for such a range.
TEST_F(LightEditingTest, BrightnessesAreClampedToTheLightsRangeWithTheMaximumLast)
{
    const struct {
        double minimum, maximum, value, expected;
    } cases[] = {
        {3, 100, 0, 3}, {3, 100, 3, 3}, {3, 100, 55.5, 55.5}, {3, 100, 150, 100}, {20, 10, 50, 10}, {20, 10, 0, 10},
    };
    // Pairs each setter with the field it writes, so that the working values and both settings
    // fields go through the same cases.
    const struct {
        const char* setter;
        void (LightDevice::*set)(double);
        std::function<double(const LightDevice&)> read;
    } setters[] = {
        {"setBrightness", &LightDevice::setBrightness,
         [](const LightDevice& l) { return l.currentLightValues()->brightness(); }},
        {"setDefaultBrightness", &LightDevice::setDefaultBrightness,
         [](const LightDevice& l) { return l.currentLightSettings()->powerOnBrightness(); }},
        {"setEnergySavingBrightness", &LightDevice::setEnergySavingBrightness,
         [](const LightDevice& l) { return l.currentLightSettings()->energySavingBrightness(); }},
    };
    for (const auto& setter : setters) {
        for (const auto& entry : cases) {
            SCOPED_TRACE(QStringLiteral("%1(%2) on %3...%4")
                             .arg(QLatin1String(setter.setter))
                             .arg(entry.value)
                             .arg(entry.minimum)
                             .arg(entry.maximum)
                             .toStdString());
            // A new light for every case, since the range is fixed when the light is made.
            auto edited = light({.maximumBrightness = entry.maximum, .minimumBrightness = entry.minimum});
            (edited.get()->*setter.set)(entry.value);
            EXPECT_EQ(setter.read(*edited), entry.expected);
        }
    }
}

TEST_F(LightEditingTest, SwitchingOnLiftsADarkLightIntoItsRange)
{
    // Switching on only lifts a brightness that is below the range. 0 on 3 to 100 becomes 3, but
    // 80 on 3 to 60 stays 80: it is not cut to the maximum. With the limits crossed, 0 ends at the
    // maximum of 10.
    const struct {
        double minimum, maximum, brightness, expected;
    } cases[] = {{3, 100, 0, 3}, {3, 100, 40, 40}, {20, 10, 0, 10}, {3, 60, 80, 80}};
    for (const bool toggle : {false, true}) {
        for (const auto& entry : cases) {
            SCOPED_TRACE(QStringLiteral("%1 from %2 on %3...%4")
                             .arg(toggle ? QLatin1String("toggleOnOff") : QLatin1String("setPowerOn"))
                             .arg(entry.brightness)
                             .arg(entry.minimum)
                             .arg(entry.maximum)
                             .toStdString());
            auto edited = light({.maximumBrightness = entry.maximum, .minimumBrightness = entry.minimum});
            // Written past the light's own setter, which would already have clamped 0 or 80 and
            // left nothing to observe.
            workingValues(*edited).setBrightness(entry.brightness);
            // Both ways must end with the light on, which for the toggle requires that the
            // fixture's light starts switched off.
            toggle ? edited->toggleOnOff() : edited->setPowerOn(true);
            EXPECT_TRUE(edited->powerOn());
            EXPECT_EQ(edited->currentLightValues()->brightness(), entry.expected);
            // Switching off leaves the brightness alone.
            edited->setPowerOn(false);
            EXPECT_EQ(edited->currentLightValues()->brightness(), entry.expected);
        }
    }
}

// A slider writes the brightness as the working values take it: no lower bound, the light's maximum of the moment. The
// values were made before the light's range was known (full, the user's minimum 0): the edit brings their limits to
// the light's, so that they hold what the light's editors hold.
TEST_F(LightEditingTest, ABrightnessUpToTheMaximumHasNoLowerBound)
{
    // Only the upper end is cut: 80 on a maximum of 60 becomes 60, while 1 under a minimum of 5
    // stays 1, where setBrightness would give 5.
    const struct {
        double minimum, maximum, value, expected;
    } cases[] = {{3, 100, 0, 0}, {5, 100, 1, 1}, {3, 100, 55.5, 55.5}, {3, 60, 80, 60}, {3, 100, 150, 100}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 on %2...%3").arg(entry.value).arg(entry.minimum).arg(entry.maximum).toStdString());
        auto edited = light({.maximumBrightness = entry.maximum, .minimumBrightness = entry.minimum});
        edited->setBrightnessUpToMaximum(entry.value);
        const LightValues& values = *edited->currentLightValues();
        EXPECT_EQ(values.brightness(), entry.expected);
        EXPECT_EQ(values.minimumBrightness(), entry.minimum);
        EXPECT_EQ(values.maximumBrightness(), entry.maximum);
    }
}

TEST_F(LightEditingTest, ColourSettersWriteTheWorkingValuesAndLeaveTheScene)
{
    auto edited = light();
    // The setters edit this record in place, so the reference stays valid and shows each change
    // below.
    LightValues& values = workingValues(*edited);
    // A scene has to be there first, or its absence after the setter would prove nothing.
    values.setScene(scene(R"({"id":"a","name":"A","scene":[]})"));

    edited->setColorTemperature(300);
    EXPECT_EQ(values.temperature(), 300);
    EXPECT_EQ(values.scene(), nullptr);
    EXPECT_TRUE(values.temperatureBased()) << "the white mode flag is not the setter's business";

    const struct {
        const char* setter;
        std::function<void(LightDevice&)> set;
        std::function<double(const LightValues&)> read;
        double expected;
    } cases[] = {
        {"setHue", [](LightDevice& l) { l.setHue(200); }, [](const LightValues& v) { return v.hue(); }, 200},
        {"setSaturation", [](LightDevice& l) { l.setSaturation(40); },
         [](const LightValues& v) { return v.saturation(); }, 40},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.setter);
        // The setter of the previous pass has dropped the scene, so each pass puts in a new one.
        values.setScene(scene(R"({"id":"a","name":"A","scene":[]})"));
        entry.set(*edited);
        EXPECT_EQ(entry.read(values), entry.expected);
        EXPECT_EQ(values.scene(), nullptr);
    }
}

// The kind is told by the scene's content: the script scene has "sceneParameters", the classic one
// does not. A light takes only the kind its capability names. The other is ignored as a whole,
// without even dropping the colour values already set.
TEST_F(LightEditingTest, ASceneOfTheOtherKindLeavesTheValuesUnchanged)
{
    const char* classic = R"({"id":"c","name":"C","scene":[]})";
    const char* script = R"({"id":"s","name":"S","scene":[],"sceneParameters":{"scene":"x"}})";
    const struct {
        bool useJavascriptScenes;
        const char* scene;
        bool applied;
    } cases[] = {{false, classic, true}, {false, script, false}, {true, script, true}, {true, classic, false}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.scene);
        auto edited = light({.supportsScenes = true, .useJavascriptScenes = entry.useJavascriptScenes});
        LightValues& values = workingValues(*edited);
        // Both numbers differ from the values a scene resets to, 250 and 0, so a refused scene can
        // be told from one that was played.
        values.setTemperature(180);
        values.setHue(20);
        edited->setScene(scene(entry.scene));
        EXPECT_EQ(values.scene() != nullptr, entry.applied);
        // Playing a scene puts the colour fields back to their scene values.
        EXPECT_EQ(values.temperature(), entry.applied ? 250 : 180);
        EXPECT_EQ(values.hue(), entry.applied ? 0.0 : 20.0);
    }
}

TEST_F(LightEditingTest, AColourLeavesWhiteModeAndTakesTheBrightnessOnlyWhenAsked)
{
    for (const bool useBrightness : {false, true}) {
        SCOPED_TRACE(useBrightness);
        // A maximum below 100 makes the clamping visible when the colour's own brightness is taken
        // over.
        auto edited = light({.maximumBrightness = 80.0});
        LightValues& values = workingValues(*edited);
        values.setBrightness(30);
        values.setScene(scene(R"({"id":"a","name":"A","scene":[]})"));
        // The light must start in white mode, or the check that the colour leaves it would pass
        // without the setter doing anything.
        ASSERT_TRUE(values.temperatureBased());
        // QColor counts saturation and value up to 255, the light up to 100. A saturation of 255
        // becomes 100, and a value of 255 becomes 100 and is then cut to the maximum of 80.
        // Without useBrightness the 30 set above stays.
        edited->setHueSaturationBasedColor(QColor::fromHsv(180, 255, 255), useBrightness);
        EXPECT_FALSE(values.temperatureBased());
        EXPECT_EQ(values.temperature(), 0);
        EXPECT_EQ(values.hue(), 180.0);
        EXPECT_EQ(values.saturation(), 100.0);
        EXPECT_EQ(values.scene(), nullptr);
        EXPECT_EQ(values.brightness(), useBrightness ? 80.0 : 30.0) << "full brightness, clamped to the maximum";

        LightSettings& settings = workingSettings(*edited);
        settings.setPowerOnBrightness(30);
        // The same rules apply to the power-on values, which live in the settings and not in the
        // working values. Another hue, 90, keeps the two results apart.
        edited->setDefaultHueSaturationBasedColor(QColor::fromHsv(90, 255, 255), useBrightness);
        EXPECT_FALSE(settings.powerOnTemperatureBased());
        EXPECT_EQ(settings.powerOnTemperature(), 0);
        EXPECT_EQ(settings.powerOnHue(), 90.0);
        EXPECT_EQ(settings.powerOnSaturation(), 100.0);
        EXPECT_EQ(settings.powerOnBrightness(), useBrightness ? 80.0 : 30.0);
    }
}

TEST_F(LightEditingTest, DefaultSettersWriteThePowerOnValues)
{
    auto edited = light();
    edited->setDefaultColorTemperature(320);
    // The fraction shows that the hue is kept as given and not rounded to whole degrees.
    edited->setDefaultHue(45.5);
    edited->setDefaultSaturation(12.0);
    const LightSettings& settings = *edited->currentLightSettings();
    EXPECT_EQ(settings.powerOnTemperature(), 320);
    EXPECT_EQ(settings.powerOnHue(), 45.5);
    EXPECT_EQ(settings.powerOnSaturation(), 12.0);
}

// Whoever reads a light's values outside the light cannot change them behind its edits, which keep its bounds.
static_assert(std::is_same_v<decltype(std::declval<const LightDevice&>().currentLightValues()), const LightValues*>);
// These checks run at compile time. std::declval only names a const light inside an unevaluated
// expression, so no light is ever built.
static_assert(std::is_same_v<decltype(std::declval<const LightDevice&>().originalLightValues()), const LightValues*>);
// Const has to be carried on to each owned part. A const record does not by itself protect what
// its pointers refer to, so an accessor returning a plain pointer would let a reader edit the
// scene through it.
static_assert(std::is_same_v<decltype(std::declval<const LightValues&>().scene()), const LightScene*>);
// The elements are const as well, because a list of plain pointers would still give write access
// to what they point at.
static_assert(std::is_same_v<decltype(std::declval<const LightScene&>().scene()), QList<const SceneElement*>>);
// The same holds for the light's other records and the parts they own.
static_assert(
    std::is_same_v<decltype(std::declval<const LightDevice&>().currentLightSettings()), const LightSettings*>);
static_assert(
    std::is_same_v<decltype(std::declval<const LightDevice&>().originalLightSettings()), const LightSettings*>);
static_assert(
    std::is_same_v<decltype(std::declval<const LightDevice&>().currentAccessoryInfo()), const AccessoryInfo*>);
static_assert(
    std::is_same_v<decltype(std::declval<const LightDevice&>().originalAccessoryInfo()), const AccessoryInfo*>);
static_assert(std::is_same_v<decltype(std::declval<const LightDevice&>().batteryInfo()), const BatteryInfo*>);
static_assert(std::is_same_v<decltype(std::declval<const LightDevice&>().wifiInfo()), const WifiInfo*>);
static_assert(std::is_same_v<decltype(std::declval<const AccessoryInfo&>().powerInfo()), const PowerInfo*>);
static_assert(std::is_same_v<decltype(std::declval<const AccessoryInfo&>().bluetoothInfo()), const BluetoothInfo*>);
static_assert(std::is_same_v<decltype(std::declval<const AccessoryInfo&>().wifiInfo()), const WifiInfo*>);
static_assert(std::is_same_v<decltype(std::declval<const BluetoothInfo&>().remoteControl()), const RemoteControlInfo*>);
static_assert(
    std::is_same_v<decltype(std::declval<const LightSettings&>().remoteControl()), const RemoteControlSetting*>);
static_assert(
    std::is_same_v<decltype(std::declval<const RemoteControlSetting&>().autoMode()), const RemoteControlAutoMode*>);
static_assert(std::is_same_v<decltype(std::declval<const RemoteControlSetting&>().favourites()),
                             QList<const RemoteControlFavourite*>>);
// Nor does the light hand out the parts that write its records: its own parts get them when it makes them, and the
// key to a linked light's working values is the linked controls' alone.
template <typename Light>
concept HandsOutItsDocuments = requires(Light& light)
{
    // The three requirements are joined by "or" so that reaching any one of them satisfies the
    // concept. In a single block all three would have to compile, and exposing just one would go
    // unnoticed. Access rights count here: a private member makes its expression invalid.
    light.documentExchange();
}
|| requires(Light& light)
{
    light.documentUploads();
}
|| requires(Light& light)
{
    // An expression naming a member that does not exist is invalid as well, so whoever renames one
    // of these members must rename it here too, or its check no longer tests anything.
    light.m_documents;
};
static_assert(!HandsOutItsDocuments<LightDevice>);
// Code outside must not be able to make this key with empty parentheses or braces, since holding
// one is what opens the working values of a linked light.
static_assert(!std::is_default_constructible_v<LightDevice::LinkedValuesKey>);

TEST_F(LightEditingTest, RestoringTheConfirmedValuesDropsTheUnsentEditWhole)
{
    auto edited = light();
    // No confirmed values are there yet. Restoring must then keep the working values instead of
    // replacing them with nothing.
    edited->restoreConfirmedLightValues();
    ASSERT_NE(edited->currentLightValues(), nullptr) << "nothing to restore without confirmed values";

    auto confirmed = std::make_unique<LightValues>(scene(R"({"id":"a","name":"A","scene":[]})"), 0.0);
    confirmed->setBrightness(30);
    // The confirmed values differ from the fixture's working ones in scene and brightness, so the
    // restore has something to bring back in both.
    edited->setOriginalLightValues(std::move(confirmed), wholeRecordKey());
    edited->setBrightness(70);
    edited->restoreConfirmedLightValues();
    EXPECT_TRUE(edited->currentLightValues()->isEqual(*edited->originalLightValues()));
    // Equal in content but not the same object. If both shared one record, the next edit would
    // also change the confirmed values it is meant to be restored from.
    EXPECT_NE(edited->currentLightValues(), edited->originalLightValues()) << "a copy of its own";
    EXPECT_EQ(edited->currentLightValues()->scene()->id(), QStringLiteral("a"));
}

TEST_F(LightEditingTest, SettersDoNothingWithoutTheWorkingCopyTheyEdit)
{
    // Made directly and not through the fixture's helper, which would fill in both working
    // records.
    TestLight bare(m_rig.management(), std::nullopt);
    bare.setBrightness(40);
    bare.setHue(10);
    bare.setSaturation(10);
    bare.setColorTemperature(200);
    bare.setScene(scene(R"({"id":"c","name":"C","scene":[]})"));
    bare.setHueSaturationBasedColor(QColor(Qt::red), true);
    bare.setDefaultBrightness(40);
    bare.setDefaultHueSaturationBasedColor(QColor(Qt::red), true);
    bare.setWiFiLEDBrightness(40);
    bare.setFavouriteLEDBrightness(40);
    // The setters must not create a record in order to have something to write to. A record made
    // that way would hold values the light never reported.
    EXPECT_EQ(bare.currentLightValues(), nullptr);
    EXPECT_EQ(bare.currentLightSettings(), nullptr);
    EXPECT_EQ(bare.wiFiLEDIndicatorBrightness(), 100);
}

// The range here is a fixed 3 to 100 and does not follow the brightness range of the light.
// Negative input ends at the lower bound as well: -7 becomes 3.
TEST_F(LightEditingTest, IndicatorBrightnessesAreClampedToThreeToAHundred)
{
    const struct {
        int value, expected;
    } cases[] = {{0, 3}, {3, 3}, {4, 4}, {100, 100}, {250, 100}, {-7, 3}};
    // All three capabilities are needed, because the accessors read 100 for an indicator the light
    // does not support, whatever its entry says.
    const TestLight::Capabilities allIndicators{
        .supportsWifiLEDSetting = true, .supportsFavourite1LEDSetting = true, .supportsFavourite2LEDSetting = true};
    const QStringList keys{QStringLiteral("wifi"), QStringLiteral("favourite1"), QStringLiteral("favourite2")};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.value);
        auto edited = light(allIndicators);
        edited->setCurrentLightSettings(settingsWithIndicators(keys), wholeRecordKey());
        edited->setWiFiLEDBrightness(entry.value);
        EXPECT_EQ(indicator(*edited, keys[0]), entry.expected);
        // Still the initial 50: the Wi-Fi setter must not touch the favourite indicators.
        EXPECT_EQ(indicator(*edited, keys[1]), 50);
        // One call writes both favourite entries, so they hold the same value afterwards and the
        // common accessor returns exactly that.
        edited->setFavouriteLEDBrightness(entry.value);
        EXPECT_EQ(indicator(*edited, keys[1]), entry.expected);
        EXPECT_EQ(indicator(*edited, keys[2]), entry.expected);
        EXPECT_EQ(edited->wiFiLEDIndicatorBrightness(), entry.expected);
        EXPECT_EQ(edited->favouriteLEDIndicatorBrightness(), entry.expected);
    }
}

// An indicator counts only if the light supports it and the settings have an entry for it;
// otherwise it reads as 100. The favourite brightness covers two indicators: with one entry at 50
// and the other missing, the result is 75, halfway between 50 and 100. With both at 50 it is 50.
TEST_F(LightEditingTest, IndicatorAccessorsReadAHundredForWhatTheLightDoesNotHave)
{
    const QString wifi = QStringLiteral("wifi");
    const QString favourite1 = QStringLiteral("favourite1");
    const QString favourite2 = QStringLiteral("favourite2");
    const struct {
        const char* light;
        TestLight::Capabilities capabilities;
        QStringList entries;
        int wifi, favourite;
    } cases[] = {
        {"no indicator settings", {}, {wifi, favourite1, favourite2}, 100, 100},
        {"supported but no entries",
         {.supportsWifiLEDSetting = true, .supportsFavourite1LEDSetting = true},
         {},
         100,
         100},
        {"one favourite entry",
         {.supportsFavourite1LEDSetting = true, .supportsFavourite2LEDSetting = true},
         {favourite1},
         100,
         75},
        {"all present",
         {.supportsWifiLEDSetting = true, .supportsFavourite1LEDSetting = true, .supportsFavourite2LEDSetting = true},
         {wifi, favourite1, favourite2},
         50,
         50},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.light);
        auto edited = light(entry.capabilities);
        edited->setCurrentLightSettings(settingsWithIndicators(entry.entries), wholeRecordKey());
        EXPECT_EQ(edited->wiFiLEDIndicatorBrightness(), entry.wifi);
        EXPECT_EQ(edited->favouriteLEDIndicatorBrightness(), entry.favourite);
    }

    // A write without the entry changes nothing and adds no entry.
    auto edited = light({.supportsWifiLEDSetting = true});
    // The light supports the Wi-Fi indicator, but its settings only have an entry for the first
    // favourite.
    edited->setCurrentLightSettings(settingsWithIndicators({favourite1}), wholeRecordKey());
    edited->setWiFiLEDIndicatorBrightness(20);
    EXPECT_FALSE(edited->currentLightSettings()->ledIndicator()->contains(wifi));
    // This light was made without support for favourite indicators, yet the write goes through,
    // because writing depends on the entry and not on the capability. The result is read from the
    // entry, as the accessor would answer 100 here.
    edited->setFavouriteLEDIndicatorBrightness(21);
    EXPECT_EQ(indicator(*edited, favourite1), 21);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
