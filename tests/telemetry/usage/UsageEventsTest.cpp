/*
 * Pins down the name and properties that usage events send, with one parameterised test run over a
 * table of events. Each row pairs a constructed event with the name and the whole property map
 * expected of it. Light events share a base of four device properties, which withBase adds to the
 * row's own, while the screen view carries just the screen's name.
 */
#include "telemetry/usage/DeviceInitializedEvent.h"
#include "telemetry/usage/LightsSettingsChangedEvents.h"
#include "telemetry/usage/ScreenViewEvent.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Shared by the light events in the table. Its values are repeated in withBase as plain literals,
// so the two must be changed together.
const DeviceBaseInfo keyLight{QStringLiteral("Velbrin"), QStringLiteral("Vantor"), 53, QStringLiteral("SN-1")};

// The four properties every light event starts with, and the event's own.
PropertyMap withBase(PropertyMap own)
{
    // `own` is a copy, so the base can be added in place and the filled map returned. The keys are
    // spelled out here instead of being read from the event, so a renamed property fails the
    // comparison.
    own.insert({{QStringLiteral("manufacturer"), "Velbrin"},
                {QStringLiteral("model"), "Vantor"},
                {QStringLiteral("product_id"), 53},
                {QStringLiteral("product_uuid"), "SN-1"}});
    return own;
}

// One row of the table. The event is held through its base class and shared, because the test
// framework copies parameters and different event types must fit one field.
struct EventCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    std::shared_ptr<const Trackable> event;
    QString eventName;
    PropertyMap properties;
};

class UsageEventTest : public testing::TestWithParam<EventCase> {};

TEST_P(UsageEventTest, CarriesItsNameAndExactlyItsPropertiesWithoutATimeOfItsOwn)
{
    const EventCase& c = GetParam();
    EXPECT_EQ(c.event->eventName(), c.eventName);
    // Whole maps are compared, so a property too many fails just as a missing or wrong one does.
    EXPECT_EQ(c.event->properties(), c.properties);
    EXPECT_FALSE(c.event->timestamp());
}

// The five kinds of light change share the name lights_settings_changed and are told apart by
// their properties: \"brightness\" alone for one, \"on\", \"brightness\", \"hue\" and
// \"saturation\" for another. Numbers within a row differ, such as 30, 359 and 7, so constructor
// arguments passed on in the wrong order would show. The lambda at the end names each run after
// its row.
INSTANTIATE_TEST_SUITE_P(
    Events, UsageEventTest,
    testing::Values(
        EventCase{"ScreenView", std::make_shared<ScreenViewEvent>(QStringLiteral("preferences")),
                  QStringLiteral("screen_view"), PropertyMap{{QStringLiteral("screen_name"), "preferences"}}},
        EventCase{"DeviceInitialized",
                  std::make_shared<DeviceInitializedEvent>(keyLight, QStringLiteral("1.0.3"), 218, 2437, -52, true,
                                                           QStringLiteral("usb"), 80),
                  QStringLiteral("device_initialized"),
                  withBase({{QStringLiteral("firmware_version"), "1.0.3"},
                            {QStringLiteral("firmware_build_number"), 218},
                            {QStringLiteral("wifi_frequency"), 2437},
                            {QStringLiteral("wifi_rssi"), -52},
                            {QStringLiteral("remote_paired"), true},
                            {QStringLiteral("connection_type"), "usb"},
                            {QStringLiteral("max_brightness_percentage"), 80}})},
        EventCase{"LightsSwitched", std::make_shared<LightsSwitchedEvent>(keyLight, QStringLiteral("ui"), true),
                  QStringLiteral("lights_settings_changed"),
                  withBase({{QStringLiteral("origin"), "ui"}, {QStringLiteral("on"), true}})},
        EventCase{"Brightness", std::make_shared<LightsBrightnessChangedEvent>(keyLight, QStringLiteral("padmira"), 49),
                  QStringLiteral("lights_settings_changed"),
                  withBase({{QStringLiteral("origin"), "padmira"}, {QStringLiteral("brightness"), 49}})},
        EventCase{"ColorTemperature",
                  std::make_shared<LightsColorTemperatureChangedEvent>(keyLight, QStringLiteral("ui"), 250),
                  QStringLiteral("lights_settings_changed"),
                  withBase({{QStringLiteral("origin"), "ui"}, {QStringLiteral("temperature"), 250}})},
        EventCase{"FavoriteColor",
                  std::make_shared<LightsFavoriteColorChangedEvent>(keyLight, QStringLiteral("ui"), false, 30, 359, 7),
                  QStringLiteral("lights_settings_changed"),
                  withBase({{QStringLiteral("origin"), "ui"},
                            {QStringLiteral("on"), false},
                            {QStringLiteral("brightness"), 30},
                            {QStringLiteral("hue"), 359},
                            {QStringLiteral("saturation"), 7}})},
        EventCase{"FavoriteScene",
                  std::make_shared<LightsFavoriteSceneChangedEvent>(keyLight, QStringLiteral("padmira"), true, 12,
                                                                    QStringLiteral("Sunset"), 4),
                  QStringLiteral("lights_settings_changed"),
                  withBase({{QStringLiteral("origin"), "padmira"},
                            {QStringLiteral("on"), true},
                            {QStringLiteral("brightness"), 12},
                            {QStringLiteral("scene_name"), "Sunset"},
                            {QStringLiteral("num_scene_elements"), 4}})}),
    [](const testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

} // namespace LUMIDOCK_UNITY_ID
} // namespace
