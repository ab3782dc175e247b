/*
 * Checks which device events become JSON-RPC notifications and what JSON they carry. The tests add
 * lights to the fixture's rig, pass an event and a light through one helper that builds and
 * serialises the notification, and compare the text or parse it first. An empty byte array means
 * the event is not announced, so silence is compared like any other result. The events are handed
 * over directly after the light's state is set, so each result depends on that state at the time
 * of the call.
 */
#include "tests/remote/RemoteFixture.h"

#include "foundation/accessoryinfo/BatteryInfo.h"
#include "remote/RemoteNotifications.h"

namespace {
namespace LUMIDOCK_UNITY_ID {

// The wire form of the notification for the event, or "" when there is none.
QByteArray announced(DeviceEvent event, LightDevice& light)
{
    const std::optional<JsonRpcNotification> notification = RemoteNotifications::forEvent(event, light);
    return notification ? RemoteProtocolHandler::convertToData(*notification) : QByteArray();
}

class RemoteNotificationsTest : public RemoteFixture {};

TEST_F(RemoteNotificationsTest, DeviceEventsBecomeNotificationsWithTheDeviceRecord)
{
    LightDevice& key = addLight(DeviceType::Code53, QStringLiteral("K1"), white(200));
    // The text is compared byte for byte, so key order and spacing count here, unlike in the tests
    // that parse the JSON first.
    const QByteArray record =
        R"({"deviceID":"K1","firmwareVersion":"1.1.3","firmwareVersionBuild":230,"name":"Light K1","type":53})";
    EXPECT_EQ(announced(DeviceEvent::deviceDidConnect, key),
              R"({"jsonrpc":"2.0","method":"deviceAdded","params":)" + record + "}");
    EXPECT_EQ(announced(DeviceEvent::deviceDidDisconnect, key),
              R"({"jsonrpc":"2.0","method":"deviceRemoved","params":)" + record + "}");
    // The record has to carry the name the light has when the notification is built, not the one
    // it was added with.
    key.setName(QStringLiteral("Desk"));
    EXPECT_TRUE(announced(DeviceEvent::deviceNameDidChange, key)
                    .startsWith(R"({"jsonrpc":"2.0","method":"deviceRenamed","params":)"));
    EXPECT_TRUE(announced(DeviceEvent::deviceNameDidChange, key).contains(R"("name":"Desk")"));
    EXPECT_EQ(announced(DeviceEvent::deviceSettingsDidChange, key), QByteArray());
    EXPECT_EQ(announced(DeviceEvent::didUploadScene, key), QByteArray());
}

TEST_F(RemoteNotificationsTest, ConfigurationNotificationsCarryFavouritesOnlyWhenConfirmed)
{
    // One colour and no scene are stored, yet both favourites keys are expected for the strip, so
    // an empty scene list is still sent.
    m_favourites.colours = {QColor(Qt::blue)};
    LightDevice& strip = addLight(DeviceType::Code57, QStringLiteral("S1"), colour(10, 50));
    const Json changed = Json::parse(announced(DeviceEvent::deviceConfigurationDidChange, strip));
    EXPECT_EQ(changed.at("method"), "deviceConfigurationChanged");
    EXPECT_TRUE(changed.at("params").contains("favoriteColors"));
    EXPECT_TRUE(changed.at("params").contains("favoriteScenes"));
    // The start of an upload takes another method name and leaves the favourites out, but still
    // carries the light's values: hue 10 comes from colour(10, 50).
    const Json changing = Json::parse(announced(DeviceEvent::willUploadScene, strip));
    EXPECT_EQ(changing.at("method"), "deviceConfigurationIsChanging");
    EXPECT_FALSE(changing.at("params").contains("favoriteColors"));
    EXPECT_EQ(changing.at("params").at("lights").at("hue"), 10.0);
    EXPECT_FALSE(changing.contains("id"));
}

TEST_F(RemoteNotificationsTest, ABatteryChangeIsAConfigurationChange)
{
    // The event alone picks the method: this type gets no battery record, and the change is
    // announced all the same.
    LightDevice& key = addLight(DeviceType::Code53, QStringLiteral("K1"), white(200));
    EXPECT_EQ(Json::parse(announced(DeviceEvent::batteryInfoDidChange, key)).at("method"),
              "deviceConfigurationChanged");
}

TEST_F(RemoteNotificationsTest, HiddenAndUnusableLightsAreNotAnnounced)
{
    LightDevice& key = addLight(DeviceType::Code53, QStringLiteral("K1"), white(200));
    key.setHidden(true);
    EXPECT_EQ(announced(DeviceEvent::deviceDidConnect, key), QByteArray());
    EXPECT_EQ(announced(DeviceEvent::deviceNameDidChange, key), QByteArray());
    EXPECT_EQ(announced(DeviceEvent::deviceConfigurationDidChange, key), QByteArray());
    // Still initialising: a client never saw it, so it is not seen to go either.
    ASSERT_TRUE(key.initializing());
    EXPECT_EQ(announced(DeviceEvent::deviceDidDisconnect, key), QByteArray());
    // The light stays hidden. Once initialisation has finished, hiding no longer holds back the
    // removal notice, as it did just above.
    key.postDeviceDidFinishInitialization();
    EXPECT_TRUE(announced(DeviceEvent::deviceDidDisconnect, key).contains("deviceRemoved"));
    key.setHidden(false);
    EXPECT_TRUE(announced(DeviceEvent::deviceApiEnabledDidChange, key).contains("deviceAdded"));

    // A light added without values has no configuration to report, so nothing is sent although it
    // is visible.
    LightDevice& unset = addLight(DeviceType::Code53, QStringLiteral("K2"), nullptr);
    EXPECT_EQ(announced(DeviceEvent::deviceConfigurationDidChange, unset), QByteArray());
}

TEST_F(RemoteNotificationsTest, ApplicationClosingHasNeitherParamsNorId)
{
    EXPECT_EQ(RemoteProtocolHandler::convertToData(
                  RemoteNotifications::makeNotification(RemoteNotificationKind::applicationClosing)),
              QByteArray(R"({"jsonrpc":"2.0","method":"applicationClosing"})"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
