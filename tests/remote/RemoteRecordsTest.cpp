/*
 * Checks the JSON records that describe a light to remote clients: device, light values, battery,
 * favourites and scenes. The tests call the record builders directly on lights from the fixture,
 * without any request or reply, and mostly compare whole parsed objects, so an extra key fails
 * just as a missing one does. A builder returns an empty optional when the light lacks what the
 * record needs. The configuration record is put together from a lights record that the caller
 * passes in, and a flag decides whether favourites are added.
 */
#include "tests/remote/RemoteFixture.h"
#include "tests/support/LightRecords.h"
#include "tests/support/SceneParametersJson.h"

#include "foundation/accessoryinfo/BatteryInfo.h"
#include "remote/RemoteRecords.h"

namespace {
namespace LUMIDOCK_UNITY_ID {

// Goes through the JSON form, so the power source is given as its stored number rather than as the
// enum.
std::unique_ptr<BatteryInfo> battery(double level, int powerSource)
{
    return BatteryInfo::fromJson({{"level", level}, {"powerSource", powerSource}}).take();
}

class RemoteRecordsTest : public RemoteFixture {};

TEST_F(RemoteRecordsTest, KelvinIsTheNearestMultipleOfFiftyOfTheReciprocal)
{
    // 144 mired is 1000000 / 144 = 6944.4 K and becomes 6950; 300 gives 3333.3 and becomes 3350.
    // Zero has no reciprocal, so the result is empty instead of a division by zero.
    const struct {
        qint64 mired;
        std::optional<qint64> kelvin;
    } cases[] = {
        {143, 7000}, {144, 6950}, {150, 6650}, {200, 5000}, {300, 3350}, {344, 2900}, {0, std::nullopt},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(RemoteRecords::kelvin(entry.mired), entry.kelvin) << entry.mired;
    }
}

TEST_F(RemoteRecordsTest, LightsRecordCarriesTheGroupOfTheLightsMode)
{
    // The limit of 2.5 is reported as the whole number 3, while the brightness itself keeps its
    // fraction, as 40.5 shows.
    m_rig.setDefault(QStringLiteral("enforcedBrightnessMinimum"), 2.5);
    const LightDevice& key = addLight(DeviceType::Code53, QStringLiteral("K1"), white(143, 40.5));
    const LightDevice& coloured = addLight(DeviceType::Code201, QStringLiteral("H1"), colour(120.5, 80));
    const LightDevice& strip = addLight(DeviceType::Code57, QStringLiteral("S1"), playing(QStringLiteral("aurora")));

    EXPECT_EQ(*RemoteRecords::lightsDictionary(key),
              Json::parse(R"({"on":true,"brightness":40.5,"brightnessMin":3,"brightnessMax":100,
                              "temperature":7000,"temperatureMin":7000,"temperatureMax":2900})"));
    // Comparing the whole object also shows that a light in colour mode reports no temperature,
    // nor any temperature limits.
    EXPECT_EQ(*RemoteRecords::lightsDictionary(coloured),
              Json::parse(R"({"on":true,"brightness":60.0,"brightnessMin":3,"brightnessMax":100,
                              "hue":120.5,"saturation":80.0})"));
    // A running scene replaces both the colour and the temperature group, so a client sees only
    // one mode at a time.
    const Json stripRecord = *RemoteRecords::lightsDictionary(strip);
    EXPECT_EQ(stripRecord.at("sceneId"), "aurora");
    EXPECT_FALSE(stripRecord.contains("temperature"));
    EXPECT_FALSE(stripRecord.contains("hue"));
}

TEST_F(RemoteRecordsTest, ALightAtZeroMiredHasNoTemperatureGroup)
{
    // Zero mired cannot be turned into kelvin, so the limits go along with the value, while the
    // rest of the record stays.
    const LightDevice& key = addLight(DeviceType::Code53, QStringLiteral("K1"), white(0));
    const Json record = *RemoteRecords::lightsDictionary(key);
    EXPECT_FALSE(record.contains("temperature"));
    EXPECT_FALSE(record.contains("temperatureMin"));
    EXPECT_EQ(record.at("on"), true);
}

TEST_F(RemoteRecordsTest, BatteryRecordOnlyForALightWithABattery)
{
    // Picks the product by its traits, so the test does not depend on a particular type. The loop
    // does not stop at a match: the last fitting row is used.
    const ProductTable::Row* batteryRow = nullptr;
    for (const ProductTable::Row& row : ProductTable::rows()) {
        if (row.traits->hasBattery && row.productClass == ProductTable::ProductClass::light) {
            batteryRow = &row;
        }
    }
    // Must be an ASSERT, because the pointer is dereferenced on the next line.
    ASSERT_NE(batteryRow, nullptr);
    LightDevice& portable = addLight(batteryRow->deviceType, QStringLiteral("P1"), white(200));
    portable.setBatteryInfo(battery(81.5, 2), wholeRecordKey());
    EXPECT_EQ(*RemoteRecords::batteryDictionary(portable),
              Json::parse(R"({"level":81.5,"connectedToPowerSupply":false,"bypassMode":false})"));

    // Changes the info the light already holds, so the record has to be read from its current
    // state and not from a copy made earlier.
    confirmedBatteryInfo(portable).setPowerSource(BatteryInfo::PowerSource::ExternalSupply);
    EXPECT_EQ(RemoteRecords::batteryDictionary(portable)->at("connectedToPowerSupply"), true);

    LightDevice& key = addLight(DeviceType::Code53, QStringLiteral("K1"), white(200));
    // This light is given battery info too and still gets no record, so having the info is not
    // enough. The configuration then leaves the key out instead of sending null.
    key.setBatteryInfo(battery(50, 1), wholeRecordKey());
    EXPECT_FALSE(RemoteRecords::batteryDictionary(key));
    EXPECT_FALSE(RemoteRecords::configurationDictionary(key, Json::object(), false)->contains("battery"));
}

TEST_F(RemoteRecordsTest, ConfigurationGathersFavouritesInTheStoresOrder)
{
    // Hue 0.5 becomes 180, and a saturation of 0.255 becomes the whole number 25. The grey has no
    // hue of its own and is reported with 1.0; its 128 of 255 is 50.2 percent, given as 50.0.
    m_favourites.colours = {QColor::fromHsvF(0.5, 0.255, 0.5), QColor(128, 128, 128)};
    SceneElement::List steps;
    steps.push_back(std::make_unique<SceneElement>());
    steps.back()->setHue(30);
    steps.back()->setSaturation(100);
    steps.back()->setBrightness(50);
    m_favourites.scenes.push_back(
        std::make_unique<LightScene>(QStringLiteral("sunset"), QStringLiteral("Sunset"), std::move(steps)));
    LightDevice& strip = addLight(DeviceType::Code57, QStringLiteral("S1"), colour(10, 20));
    // This record is handed to the configuration builder and must come back unchanged under
    // "lights".
    const Json lights = *RemoteRecords::lightsDictionary(strip);

    EXPECT_EQ(*RemoteRecords::configurationDictionary(strip, lights, true),
              Json::parse(R"({"deviceID":"S1","lights":)" + lights.dump() + R"(,
                  "favoriteColors":[{"hue":180.0,"saturation":25,"brightness":50.0},
                                    {"hue":1.0,"saturation":0,"brightness":50.0}],
                  "favoriteScenes":[{"id":"sunset","name":"Sunset",
                                     "sceneElements":[{"hue":30.0,"saturation":100.0,"brightness":50.0}]}]})"));
    // Without the flag both favourites keys are absent, not empty, although the store holds
    // colours and a scene.
    EXPECT_EQ(*RemoteRecords::configurationDictionary(strip, lights, false),
              Json::parse(R"({"deviceID":"S1","lights":)" + lights.dump() + "}"));
}

// A script scene shows the colours its script derives; a classic scene, and a script scene whose script gives none,
// report the steps stored with them.
TEST_F(RemoteRecordsTest, ScriptScenesReportTheColoursTheirScriptDerives)
{
    // Built from script parameters and without stored steps, so any colours in its record must
    // come from the source function.
    const LightScene script(QStringLiteral("fire"), QStringLiteral("Fire"),
                            sceneParametersFromJson(R"({"scene":"fire","speed":3})"));
    SceneElement::List steps;
    steps.push_back(std::make_unique<SceneElement>());
    steps.back()->setHue(30);
    const LightScene classic(QStringLiteral("sunset"), QStringLiteral("Sunset"), std::move(steps));
    QStringList asked;
    // Stands in for the script engine and notes each scene it is asked about. An empty optional
    // means that the script gives no colours.
    const RemoteRecords::SceneColors colours = [&asked](const LightScene& scene) -> std::optional<QList<QColor>> {
        asked.append(scene.id());
        if (scene.id() != QStringLiteral("fire")) {
            return std::nullopt;
        }
        return QList<QColor>{QColor::fromHsvF(0.5, 1.0, 1.0), QColor::fromHsvF(0.0, 0.5, 0.25)};
    };

    EXPECT_EQ(RemoteRecords::sceneDictionary(script, colours).at("sceneElements"),
              Json::parse(R"([{"hue":180.0,"saturation":100.0,"brightness":100.0},
                              {"hue":1.0,"saturation":50.0,"brightness":25.0}])"));
    EXPECT_EQ(RemoteRecords::sceneDictionary(classic, colours).at("sceneElements"),
              Json::parse(R"([{"hue":30.0,"saturation":0.0,"brightness":0.0}])"));
    // This check has to come before the next scene is tried, since asking about "gone" adds a
    // second entry to the list.
    EXPECT_EQ(asked, QStringList{QStringLiteral("fire")}) << "a classic scene is not a script's";
    const LightScene unknown(QStringLiteral("gone"), QStringLiteral("Gone"),
                             sceneParametersFromJson(R"({"scene":"gone"})"));
    // The source gives nothing and no steps are stored, so the list is empty but the key is still
    // there.
    EXPECT_EQ(RemoteRecords::sceneDictionary(unknown, colours).at("sceneElements"), Json::array());
    EXPECT_EQ(RemoteRecords::sceneDictionary(script).at("sceneElements"), Json::array()) << "without a source";
}

TEST_F(RemoteRecordsTest, EmptyStoresGiveEmptyListsAndLightsWithoutScenesNoSceneList)
{
    // The flag is set and the store is empty: the colour list is sent empty, while the scene list
    // is missing because this light does not play scenes.
    LightDevice& key = addLight(DeviceType::Code53, QStringLiteral("K1"), white(200));
    const Json record = *RemoteRecords::configurationDictionary(key, Json::object(), true);
    EXPECT_EQ(record.at("favoriteColors"), Json::array());
    EXPECT_FALSE(record.contains("favoriteScenes"));
}

TEST_F(RemoteRecordsTest, ALightWithoutAccessoryInfoHasNoDeviceOrConfigurationRecord)
{
    // Built directly instead of through addLight, so it never receives accessory info. The
    // builders must answer with an empty optional and not a half-filled record.
    QuietLight<LightDevice> light(m_rig.manager(), QStringLiteral("New"),
                                  *ProductTable::row(DeviceType::Code53).traits);
    EXPECT_FALSE(RemoteRecords::deviceInfoDictionary(&light));
    EXPECT_FALSE(RemoteRecords::configurationDictionary(light, Json::object(), false));
    EXPECT_FALSE(RemoteRecords::lightsDictionary(light));

    // The same device type with accessory info does give a record, so the empty results above come
    // from the missing info and not from the type.
    const LightDevice& key = addLight(DeviceType::Code53, QStringLiteral("K1"), white(200));
    EXPECT_EQ(*RemoteRecords::deviceInfoDictionary(&key),
              Json::parse(R"({"deviceID":"K1","type":53,"firmwareVersion":"1.1.3","firmwareVersionBuild":230,
                              "name":"Light K1"})"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
