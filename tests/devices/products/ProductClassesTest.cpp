/*
 * Checks what sets the product classes apart: names, capabilities, firmware rules, brightness
 * limits, and how strips handle scenes and colours. Each light is made from its row in the product
 * table with a service carrying the matching code, then given an accessory info with a chosen
 * firmware build. Many answers depend on that build, so the tables often hold a build just below a
 * limit and one at it. Stored defaults, favourites and the firmware reader are replaced through
 * the rig before the lights that use them are made.
 */
#include "tests/devices/light/RecordingFavoriteScenes.h"
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"

#include "devices/manager/DeviceManager.h"
#include "devices/products/OruStranoDevice.h"
#include "devices/products/ProductTable.h"
#include "devices/products/StranoDevice.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/lightsettings/LightSettings.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "tests/devices/manager/RecordingClient.h"
#include "tests/support/InertFavorites.h"

#include <QSignalSpy>

#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

NetService service(DeviceType type)
{
    NetService result(QStringLiteral("Light"), QStringLiteral("_vlb._tcp."));
    // The code is the only entry, led by its length as a TXT record needs: for 214 the entry is
    // "dt=214" and the length 6.
    const QByteArray entry = "dt=" + QByteArray::number(rawValue(type));
    result.setTxtRecordData(static_cast<char>(entry.size()) + entry);
    return result;
}

// Gives the light a working accessory info reporting the build (none: no accessory info at all) and, when given,
// a power supply with that brightness limit.
void runBuild(LightDevice& device, std::optional<int> build, std::optional<int> powerLimit = std::nullopt)
{
    // Can be called again on the same light: the new info, or the lack of one, takes the place of
    // the earlier, which lets a test step from one build to the next.
    if (!build.has_value()) {
        device.setCurrentAccessoryInfo(nullptr, wholeRecordKey());
        return;
    }
    Json json = {{"serialNumber", "SN-1"}, {"productName", "Light"}, {"firmwareBuildNumber", *build}};
    if (powerLimit.has_value()) {
        // The power supply entry is left out altogether when no limit is given, which is a
        // different case from a limit of 100.
        json["power-info"] = {{"operationMode", 3}, {"maximumBrightness", *powerLimit}, {"maximumLumen", 1000}};
    }
    device.setCurrentAccessoryInfo(AccessoryInfo::decode(JsonCoding::dump(json), {}).take(), wholeRecordKey());
}

// The capabilities that are on, by short name.
QStringList capabilities(const LightDevice& device)
{
    // The order here is the order of the names in the result. The product test compares the joined
    // string exactly, so its expected strings must list the names in this same order.
    const std::pair<const char*, bool> flags[] = {
        {"ambient", device.isAmbientLight()},
        {"ignoreTemperature", device.ignoreTemperature()},
        {"setAccessoryInfo", device.supportsSetAccessoryInfo()},
        {"battery", device.hasBattery()},
        {"remote", device.supportsRemoteControl()},
        {"scenes", device.supportsScenes()},
        {"javascriptScenes", device.useJavascriptScenes()},
        {"fastSwitches", device.fastSwitchesJavascriptScenes()},
        {"webSockets", device.supportsWebSockets()},
        {"properPowerMode", device.supportsProperPowerMode()},
        {"wifiLED", device.supportsWifiLEDSetting()},
        {"favourite1LED", device.supportsFavourite1LEDSetting()},
        {"favourite2LED", device.supportsFavourite2LEDSetting()},
        {"usbReports", device.supportsUSBReports()},
        {"unsecuredNetworks", device.supportsUnsecuredNetworks()},
        {"apiAccessDisabled", device.apiAccessDisabled()},
    };
    QStringList on;
    for (const auto& [name, value] : flags) {
        if (value) {
            on.append(QString::fromLatin1(name));
        }
    }
    return on;
}

// Holds green at index 0 and nothing at another index, so a strip that turns green must have asked
// for the first favourite.
class OneColourFavourites final : public InertFavoriteColors {
public:
    std::optional<QColor> color(int index) override
    {
        return index == 0 ? std::optional<QColor>(Qt::green) : std::nullopt;
    }
    QList<QColor> colors() override { return {Qt::green}; }
};

// Light values that play a scene without elements; for these tests the id and name are what
// matters.
std::unique_ptr<LightValues> playing(const QString& id, const QString& name = QStringLiteral("Scene"))
{
    return std::make_unique<LightValues>(std::make_unique<LightScene>(id, name, SceneElement::List{}), 0.0);
}

class ProductClassesTest : public DeviceManagerFixture {
protected:
    std::unique_ptr<LightDevice> make(DeviceType type)
    {
        // The row's own maker is called, bypassing the choice by service that DeviceFactory makes,
        // so a fault in that choice cannot disturb these tests.
        return ProductTable::row(type).make(m_rig.manager(), service(type));
    }
};

TEST_F(ProductClassesTest, EachProductSetsItsNameFirmwareAndCapabilities)
{
    const QString common = QStringLiteral("setAccessoryInfo");
    // The capabilities the strips have in common, in the order in which capabilities() lists them.
    const QString strip = QStringLiteral("ambient ignoreTemperature setAccessoryInfo");
    const struct {
        DeviceType type;
        const char* className;
        const char* typeName;
        const char* firmwareFileName;
        QString capabilities; // at a recent build, on the network
        // Most products take the usual chunk size and USB timeout, and have no critical build and no certificates.
        int chunkSize = 4096;
        double usbResponseTimeout = 8.0;
        // The rows are filled by position, so one that sets a late field has to spell out the ones
        // before it: Code210 repeats 4096 and 8.0 to reach its critical build 211, and Code214
        // gives 0 here to reach its certificates.
        int criticalBuild = 0;
        std::optional<QString> certificates = std::nullopt;
    } cases[] = {
        {DeviceType::Code53, "VantorDevice", "Vantor", "Firmware_Vantor", common},
        {DeviceType::Code54, "OruStranoDevice", "Oru Strano", "", strip},
        {DeviceType::Code57, "StranoDevice", "Strano", "Firmware_Strano", strip + QStringLiteral(" scenes")},
        {DeviceType::Code70, "StranoDevice", "Strano", "Firmware_Strano", strip + QStringLiteral(" scenes")},
        {DeviceType::Code200, "VantorVellDevice", "Vantor Vell", "Firmware_Vantor_Vell", common},
        {DeviceType::Code201, "HalvoDevice", "Halvo", "Firmware_Halvo", common},
        {DeviceType::Code202, "VantorKeshDevice", "Vantor Kesh", "Firmware_Vantor_Kesh",
         QStringLiteral("setAccessoryInfo battery")},
        {DeviceType::Code204, "HalvoVellDevice", "Halvo Vell", "Firmware_Halvo_Vell",
         QStringLiteral("setAccessoryInfo battery")},
        {DeviceType::Code205, "VantorRixDevice", "Vantor Rix", "Firmware_Vantor_Rix",
         QStringLiteral("setAccessoryInfo remote")},
        {DeviceType::Code206, "StranoQuenDevice", "Strano Quen", "Firmware_Strano_Quen",
         strip + QStringLiteral(" scenes javascriptScenes fastSwitches")},
        {DeviceType::Code210, "VantorTavoDevice", "Vantor Tavo", "Firmware_Vantor_Tavo",
         QStringLiteral("setAccessoryInfo remote wifiLED"), 4096, 8.0, 211},
        {DeviceType::Code214, "VantorVellRixDevice", "Vantor Vell Rix", "Firmware_Vantor_Vell_Rix",
         QStringLiteral("setAccessoryInfo webSockets properPowerMode wifiLED favourite1LED favourite2LED"), 8192, 16.0,
         0, QStringLiteral("pki_Vantor_Vell_Rix")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        const std::unique_ptr<LightDevice> device = make(c.type);
        // Build 300 lies above the limits tested in this file, the highest being 229, so
        // capabilities tied to a build are on.
        runBuild(*device, 300);

        EXPECT_EQ(device->productClassName(), QLatin1String(c.className));
        EXPECT_EQ(device->typeName(), QString::fromLatin1(c.typeName));
        EXPECT_EQ(device->firmwareFileName(), QString::fromLatin1(c.firmwareFileName));
        EXPECT_EQ(device->deviceType(), c.type);
        // An exact comparison, so a capability that is on by mistake fails the test just as a
        // missing one does.
        EXPECT_EQ(capabilities(*device).join(QLatin1Char(' ')), c.capabilities);
        EXPECT_EQ(device->firmwareUpdateChunkSize(), c.chunkSize);
        EXPECT_EQ(device->firmwareUploadRetryCount(), 10);
        EXPECT_DOUBLE_EQ(device->usbResponseTimeout().count(), c.usbResponseTimeout);
        EXPECT_EQ(device->criticalFirmwareBuildNumber(), c.criticalBuild);
        EXPECT_EQ(device->certificatesDirectoryName(), c.certificates);
        EXPECT_EQ(device->additionalLEDIndicatorCount(), 0);
    }
}

TEST_F(ProductClassesTest, CapabilitiesTiedToTheBuildSwitchAtTheirBuildAndAreOffWithoutAccessoryInfo)
{
    // Each row names the first build that has the capability. For wifiLED on Code210 the light
    // must say no at 212 and yes at 213.
    const struct {
        DeviceType type;
        const char* capability;
        std::function<bool(const LightDevice&)> read;
        int firstBuild;
    } cases[] = {
        {DeviceType::Code53, "setAccessoryInfo", [](const LightDevice& d) { return d.supportsSetAccessoryInfo(); },
         189},
        {DeviceType::Code205, "remote", [](const LightDevice& d) { return d.supportsRemoteControl(); }, 189},
        {DeviceType::Code210, "wifiLED", [](const LightDevice& d) { return d.supportsWifiLEDSetting(); }, 213},
        {DeviceType::Code57, "scenes", [](const LightDevice& d) { return d.supportsScenes(); }, 229},
        {DeviceType::Code206, "fastSwitches", [](const LightDevice& d) { return d.fastSwitchesJavascriptScenes(); },
         150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capability);
        const std::unique_ptr<LightDevice> device = make(c.type);
        // The light has just been made and has no accessory info yet, so the build is unknown and
        // the capability must be off.
        EXPECT_FALSE(c.read(*device)) << "without accessory info";
        runBuild(*device, c.firstBuild - 1);
        EXPECT_FALSE(c.read(*device));
        // The same light object gets the new build, so the answer has to be worked out from the
        // current info and not be fixed when the light is made.
        runBuild(*device, c.firstBuild);
        EXPECT_TRUE(c.read(*device));
    }
}

TEST_F(ProductClassesTest, FirmwareUpdatesFollowTheShippedImageAndEachClassLimits)
{
    // The images shipped for this test: Vantor build 161, Vantor Tavo build 215, none for the others.
    m_rig.services().services.firmwareVersionReader =
        [](const QString& fileName) -> std::optional<FirmwareVersionInfo> {
        // The reader is asked by firmware file name, so these names must match the ones the
        // product classes report, as checked in the product test above.
        if (fileName == QStringLiteral("Firmware_Vantor")) {
            return FirmwareVersionInfo{QStringLiteral("1.2.3"), 161};
        }
        if (fileName == QStringLiteral("Firmware_Vantor_Tavo")) {
            return FirmwareVersionInfo{QStringLiteral("1.2.3"), 215};
        }
        return std::nullopt;
    };
    // An update needs an image newer than the light's build: 160 against 161 is offered, 161
    // against 161 is not. For Code210 it is critical below build 211, so 210 is critical and 211
    // is merely available. Without a known build nothing is offered.
    const struct {
        DeviceType type;
        std::optional<int> build;
        bool available;
        bool critical;
    } cases[] = {
        {DeviceType::Code53, 160, true, false},   {DeviceType::Code53, 159, false, false}, // too old to take the image
        {DeviceType::Code53, 161, false, false},  {DeviceType::Code53, std::nullopt, false, false},
        {DeviceType::Code210, 210, true, true},   {DeviceType::Code210, 211, true, false},
        {DeviceType::Code210, 215, false, false}, {DeviceType::Code54, 1, false, false}, // no image at all
    };
    for (const auto& c : cases) {
        // The -1 for a missing build only labels the trace; the light itself gets no accessory
        // info.
        SCOPED_TRACE(testing::Message() << rawValue(c.type) << " at " << c.build.value_or(-1));
        const std::unique_ptr<LightDevice> device = make(c.type);
        runBuild(*device, c.build);
        EXPECT_EQ(device->isFirmwareUpdateAvailable(), c.available);
        EXPECT_EQ(device->isCriticalFirmwareUpdateAvailable(), c.critical);
    }
}

TEST_F(ProductClassesTest, BrightnessLimitsFollowThePowerSupplyAndTheStripsOwnMinimum)
{
    // The two minimums differ from each other so that the result shows which of them was used.
    // They are set before the lights are made.
    m_rig.setDefault(QStringLiteral("enforcedBrightnessMinimum"), 3.0);
    m_rig.setDefault(QStringLiteral("enforcedBrightnessMinimumStrano"), 7.0);
    // Code57 moves from the general minimum 3 to the strips' 7 at build 229, the build at which
    // its scenes begin. Code206 uses 7 even at build 1, and Code54 stays at 3. A supply limited to
    // 60 brings Code214 down from 100 to 60 but leaves Code53 at 100.
    const struct {
        DeviceType type;
        int build;
        std::optional<int> powerLimit;
        double minimum;
        double maximum;
    } cases[] = {
        {DeviceType::Code214, 300, std::nullopt, 3.0, 100.0},
        {DeviceType::Code214, 300, 60, 3.0, 60.0},
        {DeviceType::Code210, 300, 45, 3.0, 45.0},
        {DeviceType::Code53, 300, 60, 3.0, 100.0}, // the older key lights ignore the power supply
        {DeviceType::Code57, 228, std::nullopt, 3.0, 100.0},
        {DeviceType::Code57, 229, std::nullopt, 7.0, 100.0},
        {DeviceType::Code206, 1, std::nullopt, 7.0, 100.0},
        {DeviceType::Code54, 300, std::nullopt, 3.0, 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.type) << " at " << c.build);
        const std::unique_ptr<LightDevice> device = make(c.type);
        runBuild(*device, c.build, c.powerLimit);
        EXPECT_DOUBLE_EQ(device->minimumBrightness(), c.minimum);
        EXPECT_DOUBLE_EQ(device->maximumBrightness(), c.maximum);
    }
}

TEST_F(ProductClassesTest, AStripKeepsTheScenesItReportsAsFavouritesOnlyWhileItPlaysScenes)
{
    // Both strips' recorders are given this one list, so a single comparison at the end shows what
    // either of them saved.
    QStringList saved;
    m_rig.services().scenes.favoriteScenes().setFactory(
        [&saved](const QString&, bool) { return std::make_unique<RecordingFavoriteScenes>(saved); });
    const std::unique_ptr<LightDevice> strip = make(DeviceType::Code57);
    const std::unique_ptr<LightDevice> oru = make(DeviceType::Code54);

    runBuild(*strip, 228);
    // At build 228 the strip does not play scenes yet, so this scene must not be kept.
    strip->willChangeCurrentLightValues(*playing(QStringLiteral("old-firmware")));
    runBuild(*strip, 229);
    // Values without a scene come between, and they must neither add an entry nor cause trouble.
    strip->willChangeCurrentLightValues(LightValues(true, 0.0));
    strip->willChangeCurrentLightValues(*playing(QStringLiteral("sunset")));
    // The other strip does not play scenes even at a recent build, so the scene it reports is not
    // kept either.
    runBuild(*oru, 300);
    oru->willChangeCurrentLightValues(*playing(QStringLiteral("foreign")));

    // Of the three scenes reported, only the one from build 229 remains, and it is there once.
    EXPECT_EQ(saved, QStringList{QStringLiteral("sunset")});
}

TEST_F(ProductClassesTest, OruStranoReportsEachChangeOfItsApiAccessOnce)
{
    RecordingClient client;
    m_rig.manager().addClient(client);
    const std::unique_ptr<LightDevice> made = make(DeviceType::Code54);
    // The cast gives null if the table made another class, and the assertion then stops the test
    // before the pointer is used.
    auto* strip = qobject_cast<OruStranoDevice*>(made.get());
    ASSERT_NE(strip, nullptr);
    // The light needs settings of its own before access is forbidden, since the change is observed
    // through them. The behaviour starts at 1, so the 0 expected below can only come from the
    // change.
    strip->setCurrentLightSettings(LightSettings::decode(R"({"powerOnBehavior": 1})", {}).take(), wholeRecordKey());
    QSignalSpy changes(strip, &LightDevice::apiAccessDisabledChanged);
    EXPECT_FALSE(strip->apiAccessDisabled());

    strip->updateApiForbidden(true);
    EXPECT_EQ(strip->currentLightSettings()->powerOnBehavior(), 0);
    // Puts a different value in place, so that the repeated call would be caught if it set the
    // behaviour to 0 again.
    workingSettings(*strip).setPowerOnBehavior(2);
    strip->updateApiForbidden(true);
    EXPECT_TRUE(strip->apiAccessDisabled());
    EXPECT_EQ(strip->currentLightSettings()->powerOnBehavior(), 2) << "only a change sets it";
    strip->updateApiForbidden(false);
    EXPECT_FALSE(strip->apiAccessDisabled());

    // Four values were looked at but only two were changes: false to true, and true to false. The
    // repeated true must not be signalled.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(client.names(strip),
              (QStringList{QStringLiteral("deviceApiEnabledDidChange"), QStringLiteral("deviceApiEnabledDidChange")}));

    // Written through the property system, the value is only stored.
    ASSERT_TRUE(strip->setProperty("apiForbidden", true));
    EXPECT_TRUE(strip->apiAccessDisabled());
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(client.calls().size(), 2);
}

TEST_F(ProductClassesTest, OnlyALightThatPlaysScenesAnswersSceneControl)
{
    // The limit is the same as for the scenes capability: Code57 answers from build 229 on.
    // Code206 already does at build 100, before its fast switches come at 150.
    const struct {
        DeviceType type;
        std::optional<int> build;
        bool controls;
    } cases[] = {
        {DeviceType::Code53, 300, false}, // a key light
        {DeviceType::Code54, 300, false}, // the other brand's strip, of the strips' class
        {DeviceType::Code57, std::nullopt, false}, {DeviceType::Code57, 228, false},
        {DeviceType::Code57, 229, true},           {DeviceType::Code206, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.type) << " at build " << c.build.value_or(-1));
        const std::unique_ptr<LightDevice> device = make(c.type);
        runBuild(*device, c.build);
        // A light that plays no scenes returns null, so callers have to test the pointer before
        // using it.
        EXPECT_EQ(device->sceneControl() != nullptr, c.controls);
    }
}

TEST_F(ProductClassesTest, EveryProductButTheOtherBrandsStripReceivesFirmware)
{
    // Goes through the table itself, so a product added later is covered too and is expected to
    // receive firmware.
    for (const ProductTable::Row& row : ProductTable::rows()) {
        SCOPED_TRACE(rawValue(row.deviceType));
        const std::unique_ptr<LightDevice> device = make(row.deviceType);
        EXPECT_EQ(device->receivesFirmware(), row.deviceType != DeviceType::Code54);
    }
}

TEST_F(ProductClassesTest, AStripLeavesItsSceneForAColourOnlyWhileItPlaysOne)
{
    const QColor blue = QColor::fromRgb(32, 76, 254);
    // The colour is chosen in a fixed order: the given one, then the first favourite, then the
    // built-in blue. In the first row a colour is given but no scene runs, and it must be ignored.
    const struct {
        const char* label;
        bool playsScene;
        std::optional<QColor> given;
        bool hasFavourite;
        QColor shown; // invalid: nothing changes
    } cases[] = {
        {"no scene", false, QColor(Qt::red), true, QColor()},
        {"given colour", true, QColor(Qt::red), true, QColor(Qt::red)},
        {"first favourite colour", true, std::nullopt, true, QColor(Qt::green)},
        {"default colour", true, std::nullopt, false, blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m_rig.services().scenes.favoriteColors().setFactory(
            [&c](const QString&) -> std::unique_ptr<FavoriteColorsManager> {
                // Returning null stands for a light without favourites, which leads the strip on
                // to its default colour.
                return c.hasFavourite ? std::make_unique<OneColourFavourites>() : nullptr;
            });
        const std::unique_ptr<LightDevice> made = make(DeviceType::Code57);
        auto* strip = qobject_cast<StranoDevice*>(made.get());
        // At build 300 the strip plays scenes; below 229 it would not.
        runBuild(*strip, 300);
        strip->setCurrentLightValues(c.playsScene ? playing(QStringLiteral("sunset"))
                                                  : std::make_unique<LightValues>(true, 0.0),
                                     wholeRecordKey());
        // ensureColorMode() may alter the current values, so the comparison needs a copy taken
        // beforehand and not a pointer to them.
        const std::unique_ptr<LightValues> before = strip->currentLightValues()->copy();

        strip->ensureColorMode(c.given);

        if (!c.shown.isValid()) {
            EXPECT_TRUE(strip->currentLightValues()->isEqual(*before));
            continue;
        }
        // The expected hue and saturation come from the same conversion of the colour. Brightness
        // is not compared.
        const std::unique_ptr<LightValues> expected = LightValues::fromColor(c.shown, 0.0);
        // A colour and a scene exclude each other here: the scene has to be gone, and the values
        // must be in colour mode and not in temperature mode.
        EXPECT_EQ(strip->currentLightValues()->scene(), nullptr);
        EXPECT_FALSE(strip->currentLightValues()->temperatureBased());
        EXPECT_DOUBLE_EQ(strip->currentLightValues()->hue(), expected->hue());
        EXPECT_DOUBLE_EQ(strip->currentLightValues()->saturation(), expected->saturation());
    }
}

TEST_F(ProductClassesTest, AStripStartsASceneUnlessTheSameSceneRuns)
{
    // The id alone decides whether a scene is the same: "sunset-2" starts although it shares the
    // name "Sunset" with the running scene.
    const struct {
        const char* label;
        const char* id;
        const char* name;
        bool started;
    } cases[] = {
        {"the running scene", "sunset", "Sunset", false},
        {"another scene", "forest", "Forest", true},
        {"same name, other id", "sunset-2", "Sunset", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<LightDevice> made = make(DeviceType::Code57);
        auto* strip = qobject_cast<StranoDevice*>(made.get());
        runBuild(*strip, 300);
        strip->setCurrentLightValues(playing(QStringLiteral("sunset"), QStringLiteral("Sunset")), wholeRecordKey());
        // Kept to compare addresses only. Once another scene has started, the object behind it may
        // be gone, so it must not be read through this pointer.
        const LightScene* running = strip->currentLightValues()->scene();

        strip->ensureSceneMode(
            std::make_unique<LightScene>(QString::fromLatin1(c.id), QString::fromLatin1(c.name), SceneElement::List{}));

        // An unchanged address shows that the running scene was left alone; an equal id by itself
        // would not tell it from a restart.
        EXPECT_EQ(strip->currentLightValues()->scene() != running, c.started);
        EXPECT_EQ(strip->currentLightValues()->scene()->id(), QString::fromLatin1(c.started ? c.id : "sunset"));
    }

    // Without working values the scene cannot be shown.
    const std::unique_ptr<LightDevice> made = make(DeviceType::Code57);
    // This light was given neither accessory info nor values, so the call has nothing to put the
    // scene into. It must return without creating values.
    qobject_cast<StranoDevice*>(made.get())
        ->ensureSceneMode(
            std::make_unique<LightScene>(QStringLiteral("forest"), QStringLiteral("Forest"), SceneElement::List{}));
    EXPECT_EQ(made->currentLightValues(), nullptr);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
