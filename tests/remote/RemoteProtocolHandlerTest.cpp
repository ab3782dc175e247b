/*
 * Sends request texts to the remote protocol handler, checks the replies, and then checks what the
 * requests did to the lights. A change runs in two stages: the reply comes first and the change
 * waits in a queue, so a test must call applyQueuedChanges() before it reads the new values. A
 * recorder listening on the notification centre shows which changes were posted, in what order and
 * with which origin. Replies are compared as raw text where the wire form matters and as parsed
 * JSON elsewhere.
 */
#include "tests/remote/RemoteFixture.h"
#include "tests/support/LightRecords.h"

#include "devices/light/DeviceNotifications.h"
#include "devices/manager/DeviceManagerDelegate.h"
#include "foundation/accessoryinfo/PowerInfo.h"
#include "platform/NotificationCenter.h"
#include "tests/support/LogCapture.h"

namespace {
namespace LUMIDOCK_UNITY_ID {

struct WireCase {
    const char* request;
    // The exact reply text; null for no reply.
    const char* reply;
};

// Every notification posted on the centre, with its origin.
class PostedChanges final {
public:
    // The handlers capture this, so the recorder must stay alive and in place while changes can be
    // posted. Its QObject member already rules out copying.
    explicit PostedChanges(NotificationCenter& centre)
    {
        for (const QLatin1String name :
             {DeviceNotifications::favoriteSceneDidChange, DeviceNotifications::lightsDidSwitch,
              DeviceNotifications::brightnessDidChange, DeviceNotifications::colorTemperatureDidChange}) {
            centre.addObserver(name, nullptr, &m_context, [this](const NotificationCenter::Notification& posted) {
                // An entry reads name@serial:origin, and entries are kept in posting order, so a
                // comparison checks the order too. An object that is not a light gives an empty
                // serial; a light must have accessory info, because its serial number is read
                // without a check.
                const auto* light = qobject_cast<LightDevice*>(posted.object.data());
                names.append(posted.name + QLatin1Char('@') +
                             (light ? light->currentAccessoryInfo()->serialNumber() : QString()) + QLatin1Char(':') +
                             posted.userInfo.value(QStringLiteral("origin")).toString());
            });
        }
    }
    // Public so that a test can clear it between steps and look at the posts of one request alone.
    QStringList names;

private:
    QObject m_context;
};

// The user has linked the lights' controls.
class LinkingRemoteDelegate final : public DeviceManagerDelegate {
public:
    // Answers yes whatever the manager asks about, so a change to one light is carried over to the
    // others of its kind.
    bool shouldLinkAccessoryControls(DeviceManager&) override { return true; }
    bool canPollDevices(DeviceManager&) override { return true; }
};

class RemoteProtocolHandlerTest : public RemoteFixture {};

TEST_F(RemoteProtocolHandlerTest, AnswersTheWireFormsClientsRelyOn)
{
    // This is the only light, so the rows naming "k1" and "K9" find nothing: serial numbers are
    // matched with their case.
    addLight(DeviceType::Code53, QStringLiteral("K1"), white(200));
    // A number as id comes back as a string, 7 as "7"; a missing or empty id is left out of the
    // reply, but the request is still answered. Text that is not a JSON object, a batch, a wrong
    // or missing version, or an id or method of the wrong type gives a parse error without an id.
    // A missing method, or params that are missing or of the wrong shape, gives no reply at all.
    // An unknown method or device gives an error that does carry the id.
    const WireCase cases[] = {
        {R"({"jsonrpc":"2.0","id":7,"method":"getApplicationInfo"})",
         R"({"id":"7","jsonrpc":"2.0","result":{"appID":"vldm","build":0,"interfaceRevision":1,"name":"Velbrin Lumidock","version":"2.4.0"}})"},
        {R"({"jsonrpc":"2.0","method":"getApplicationInfo"})",
         R"({"jsonrpc":"2.0","result":{"appID":"vldm","build":0,"interfaceRevision":1,"name":"Velbrin Lumidock","version":"2.4.0"}})"},
        {R"({"jsonrpc":"2.0","id":"","method":"getDevices"})",
         R"({"jsonrpc":"2.0","result":[{"deviceID":"K1","firmwareVersion":"1.1.3","firmwareVersionBuild":230,"name":"Light K1","type":53}]})"},
        {R"({"jsonrpc":"1.0","id":"1","method":"getDevices"})",
         R"({"error":{"code":-32700,"message":"Parse Error"},"jsonrpc":"2.0"})"},
        {R"([{"jsonrpc":"2.0","id":"1","method":"getDevices"},{"jsonrpc":"2.0","id":"2","method":"getDevices"}])",
         R"({"error":{"code":-32700,"message":"Parse Error"},"jsonrpc":"2.0"})"},
        {R"({"id":"1","method":"getDevices"})", R"({"error":{"code":-32700,"message":"Parse Error"},"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":true,"method":"getDevices"})",
         R"({"error":{"code":-32700,"message":"Parse Error"},"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":"1","method":5})",
         R"({"error":{"code":-32700,"message":"Parse Error"},"jsonrpc":"2.0"})"},
        {"not json", R"({"error":{"code":-32700,"message":"Parse Error"},"jsonrpc":"2.0"})"},
        {"\"text\"", R"({"error":{"code":-32700,"message":"Parse Error"},"jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":"1"})", nullptr},
        {R"({"jsonrpc":"2.0","id":"1","method":"getdevices"})",
         R"({"error":{"code":-32601,"message":"Method not found"},"id":"1","jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":"1","method":"getDeviceConfiguration"})", nullptr},
        {R"({"jsonrpc":"2.0","id":"1","method":"getDeviceConfiguration","params":{"deviceID":5}})", nullptr},
        {R"({"jsonrpc":"2.0","id":"1","method":"getDeviceConfiguration","params":["K1"]})", nullptr},
        {R"({"jsonrpc":"2.0","id":"1","method":"getDeviceConfiguration","params":{"deviceID":"k1"}})",
         R"({"error":{"code":-31097,"message":"The specified device was not found in the list of available devices"},"id":"1","jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":"1","method":"setDeviceConfiguration","params":{"deviceID":"K1"}})", nullptr},
        {R"({"jsonrpc":"2.0","id":"1","method":"setDeviceConfiguration","params":{"deviceID":"K1","lights":[]}})",
         nullptr},
        {R"({"jsonrpc":"2.0","id":3,"method":"setDeviceConfiguration","params":{"deviceID":"K9","lights":{}}})",
         R"({"error":{"code":-31097,"message":"The specified device was not found in the list of available devices"},"id":"3","jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":3,"method":"setDeviceConfiguration","params":{"deviceID":"K1","lights":{"temperature":true}}})",
         R"({"error":{"code":-32600,"message":"The JSON sent is not a valid Request object."},"id":"3","jsonrpc":"2.0"})"},
        {R"({"jsonrpc":"2.0","id":3,"method":"setDeviceConfiguration","params":{"deviceID":"K1","lights":{"on":true,"brightness":150}}})",
         R"({"id":"3","jsonrpc":"2.0","result":null})"},
    };
    // The rows ask only for the reply. The last one is answered with a null result although its
    // brightness of 150 is beyond the scale, because the answer does not wait for the change to be
    // applied.
    for (const WireCase& entry : cases) {
        const std::optional<QByteArray> reply = replyText(entry.request);
        if (entry.reply) {
            // A missing reply becomes the words "no reply", so it fails as a readable text
            // difference instead of reading an empty optional.
            EXPECT_EQ(reply.value_or("no reply"), QByteArray(entry.reply)) << entry.request;
        } else {
            // The streamed part is evaluated only when the check fails, which is when a reply
            // exists, so reading through it here is valid.
            EXPECT_FALSE(reply) << entry.request << " got " << reply->constData();
        }
    }
}

TEST_F(RemoteProtocolHandlerTest, EscapesTheSolidusAsClientsHaveAlwaysReceivedIt)
{
    addLight(DeviceType::Code53, QStringLiteral("A/B"), white(200));
    // The raw string keeps the backslash, so the reply must hold A\/B. Parsing would turn both
    // spellings into the same text and hide the difference, hence the search in the raw reply.
    EXPECT_TRUE(replyText(R"({"jsonrpc":"2.0","method":"getDevices"})")->contains(R"("deviceID":"A\/B")"));
}

TEST_F(RemoteProtocolHandlerTest, GetDevicesListsVisibleUsableLightsAndEmptyWithoutAny)
{
    // Without lights the result is an empty array, not null and not an error.
    EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":"1","method":"getDevices"})")->at("result"), Json::array());
    addLight(DeviceType::Code53, QStringLiteral("K1"), white(200));
    // Of the four lights, the hidden H1 and the unreachable S1 drop out. K1 and V1 remain, in the
    // order they were added.
    addLight(DeviceType::Code201, QStringLiteral("H1"), colour(20, 30)).setHidden(true);
    addLight(DeviceType::Code57, QStringLiteral("S1"), colour(20, 30)).setReachable(false);
    addLight(DeviceType::Code200, QStringLiteral("V1"), white(200));
    const Json devices = reply(R"({"jsonrpc":"2.0","id":"1","method":"getDevices"})")->at("result");
    ASSERT_EQ(devices.size(), 2U);
    EXPECT_EQ(devices.at(0).at("deviceID"), "K1");
    EXPECT_EQ(devices.at(1).at("deviceID"), "V1");
}

TEST_F(RemoteProtocolHandlerTest, GetDeviceConfigurationFindsHiddenLightsToo)
{
    // Red has hue 0 but is expected as hue 1.0 in the record.
    m_favourites.colours = {QColor(Qt::red)};
    addLight(DeviceType::Code53, QStringLiteral("K1"), white(150)).setHidden(true);
    // The whole record is compared, so a key too many fails as well. 150 mired is 1000000 / 150 =
    // 6666.7 K, reported as 6650, the nearest multiple of 50. The temperature limits follow the
    // mired scale, where a smaller value means more kelvin, so temperatureMin is 7000 and
    // temperatureMax is 2900.
    EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":"1","method":"getDeviceConfiguration","params":{"deviceID":"K1"}})")
                  ->at("result"),
              Json::parse(R"({"deviceID":"K1","lights":{"on":true,"brightness":40.0,"brightnessMin":0,
                  "brightnessMax":100,"temperature":6650,"temperatureMin":7000,"temperatureMax":2900},
                  "favoriteColors":[{"hue":1.0,"saturation":100,"brightness":100.0}]})"));
}

TEST_F(RemoteProtocolHandlerTest, ALightWithoutValuesIsAnsweredAsMissing)
{
    // The light is in the list, but without values there is nothing to report, so the client gets
    // the same code as for an unknown serial number.
    addLight(DeviceType::Code53, QStringLiteral("K1"), nullptr);
    EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":"1","method":"getDeviceConfiguration","params":{"deviceID":"K1"}})")
                  ->at("error")
                  .at("code"),
              -31097);
}

TEST_F(RemoteProtocolHandlerTest, AChangeIsAppliedAfterTheReplyAndPostedAsRemote)
{
    // It starts switched off, at brightness 40 and 200 mired, so each of the three requested
    // values differs and each has to be posted.
    LightDevice& key = addLight(DeviceType::Code53, QStringLiteral("K1"), white(200, 40, false));
    PostedChanges posted(m_rig.services().notificationCenter);
    // Brightness and temperature are sent as strings here and as numbers further down; both forms
    // are accepted.
    EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":"1","method":"setDeviceConfiguration",
                        "params":{"deviceID":"K1","lights":{"on":true,"brightness":"55","temperature":"4000"}}})")
                  ->at("result"),
              nullptr);
    // The client already has its answer while the light is still off: the change sits in the
    // queue.
    EXPECT_FALSE(key.currentLightValues()->lightIsOn());

    applyQueuedChanges();
    EXPECT_TRUE(key.currentLightValues()->lightIsOn());
    EXPECT_EQ(key.currentLightValues()->brightness(), 55.0);
    // The request gives kelvin and the light keeps mired: 1000000 / 4000 = 250.
    EXPECT_EQ(key.currentLightValues()->temperature(), 250);
    // The order is part of the check: the switch comes first, then brightness, then temperature.
    EXPECT_EQ(posted.names, (QStringList{QStringLiteral("lightsDidSwitch@K1:padmira"),
                                         QStringLiteral("brightnessDidChange@K1:padmira"),
                                         QStringLiteral("colorTemperatureDidChange@K1:padmira")}));

    // The same values again change nothing and post nothing.
    posted.names.clear();
    reply(R"({"jsonrpc":"2.0","method":"setDeviceConfiguration",
              "params":{"deviceID":"K1","lights":{"on":true,"brightness":55,"temperature":4000}}})");
    applyQueuedChanges();
    EXPECT_TRUE(posted.names.isEmpty());
}

TEST_F(RemoteProtocolHandlerTest, ABrightnessIsHeldToTheLightsRangeAndRefusedBeyondTheScale)
{
    // A light whose power supply limits its brightness to 60.
    LightDevice& light = addLight(DeviceType::Code210, QStringLiteral("T1"), white(200, 40));
    workingAccessoryInfo(light).setPowerInfo(
        PowerInfo::fromJson({{"operationMode", 3}, {"maximumBrightness", 60}, {"maximumLumen", 600}}).take());
    // Sets the lower bound that the last two rows are lifted to.
    m_rig.setDefault(QStringLiteral("enforcedBrightnessMinimum"), 3.0);
    const double minimum = 3.0;
    PostedChanges posted(m_rig.services().notificationCenter);
    // Each row starts from brightness 40, and held is the value expected afterwards. 90 is on the
    // scale but above the supply's limit and ends at 60; 1 and -5 end at 3; 150 is refused, so the
    // light stays at 40. Too low is therefore lifted, while too high for the scale is dropped.
    const struct {
        const char* brightness;
        double held;
    } cases[] = {
        {"90", 60},                   // past the supply's limit: held to it, as the light's own controls are
        {"\"100\"", 60},              // the top of the scale, as a string
        {"55", 55},      {"150", 40}, // beyond the scale: refused, as it always was
        {"1", minimum},               // below the light's minimum: lifted to it
        {"-5", minimum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brightness);
        // The reset comes before the list is cleared, so that anything it posts is not counted as
        // part of the request.
        light.setBrightness(40);
        posted.names.clear();
        // The text of the row goes into the JSON unquoted, so 90 arrives as a number and "100",
        // which brings its own quotes, as a string.
        reply(
            QByteArray(
                R"({"jsonrpc":"2.0","method":"setDeviceConfiguration","params":{"deviceID":"T1","lights":{"brightness":)") +
            c.brightness + "}}}");
        applyQueuedChanges();
        EXPECT_EQ(light.currentLightValues()->brightness(), c.held);
        // Only a change the light took is posted.
        EXPECT_EQ(posted.names,
                  c.held != 40 ? QStringList{QStringLiteral("brightnessDidChange@T1:padmira")} : QStringList{});
    }
}

TEST_F(RemoteProtocolHandlerTest, ARefusedTemperatureChangesNothing)
{
    // The light starts switched off, so a request applied in part would show: the null temperature
    // must also stop the valid "on" beside it.
    LightDevice& key = addLight(DeviceType::Code53, QStringLiteral("K1"), white(200, 40, false));
    reply(R"({"jsonrpc":"2.0","id":"1","method":"setDeviceConfiguration",
              "params":{"deviceID":"K1","lights":{"on":true,"temperature":null}}})");
    applyQueuedChanges();
    EXPECT_FALSE(key.currentLightValues()->lightIsOn());
}

TEST_F(RemoteProtocolHandlerTest, LinkedChangesReachEveryVisibleLightOfTheKind)
{
    LightDevice& key = addLight(DeviceType::Code53, QStringLiteral("K1"), white(200));
    LightDevice& halvo = addLight(DeviceType::Code201, QStringLiteral("H1"), white(200));
    LightDevice& hiddenKey = addLight(DeviceType::Code200, QStringLiteral("V1"), white(200));
    hiddenKey.setHidden(true);
    LightDevice& strip = addLight(DeviceType::Code57, QStringLiteral("S1"), colour(10, 50));
    LightDevice& hiddenStrip = addLight(DeviceType::Code57, QStringLiteral("S2"), colour(10, 50));
    hiddenStrip.setHidden(true);

    reply(R"({"jsonrpc":"2.0","method":"setDeviceConfiguration",
              "params":{"deviceID":"0.0.0.0","lights":{"temperature":4000}}})");
    applyQueuedChanges();
    EXPECT_EQ(key.currentLightValues()->temperature(), 250);
    EXPECT_EQ(halvo.currentLightValues()->temperature(), 250);
    EXPECT_EQ(hiddenKey.currentLightValues()->temperature(), 200);

    reply(R"({"jsonrpc":"2.0","method":"setDeviceConfiguration",
              "params":{"deviceID":"0.0.0.0","isAccessoryLinkEnabled":false,"lights":{"hue":120}}})");
    // A linked request naming a hidden strip changes the visible strips, not the hidden one.
    reply(R"({"jsonrpc":"2.0","method":"setDeviceConfiguration",
              "params":{"deviceID":"S2","isAccessoryLinkEnabled":true,"lights":{"saturation":70}}})");
    applyQueuedChanges();
    EXPECT_EQ(strip.currentLightValues()->hue(), 120.0);
    EXPECT_EQ(strip.currentLightValues()->saturation(), 70.0);
    EXPECT_EQ(hiddenStrip.currentLightValues()->hue(), 10.0);
    // A hue request passes over the white light K1, whose hue stays at 0.
    EXPECT_EQ(key.currentLightValues()->hue(), 0.0);

    // Without the link the hidden light itself changes.
    reply(R"({"jsonrpc":"2.0","method":"setDeviceConfiguration",
              "params":{"deviceID":"S2","lights":{"hue":200}}})");
    applyQueuedChanges();
    EXPECT_EQ(hiddenStrip.currentLightValues()->hue(), 200.0);
}

TEST_F(RemoteProtocolHandlerTest, ALinkedChangeWithoutLightsOfTheKindIsMissing)
{
    // A visible light exists, but it takes no hue, so the linked request finds no target and is
    // answered as a missing device, not as a success without effect.
    addLight(DeviceType::Code53, QStringLiteral("K1"), white(200));
    EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":"1","method":"setDeviceConfiguration",
                        "params":{"deviceID":"0.0.0.0","lights":{"hue":120}}})")
                  ->at("error")
                  .at("code"),
              -31097);
}

TEST_F(RemoteProtocolHandlerTest, StripsSwitchBetweenFavouriteScenesAndColours)
{
    SceneElement::List steps;
    steps.push_back(std::make_unique<SceneElement>());
    // The favourites take ownership of the scene. A request names it by id, so it has to be stored
    // before "aurora" is asked for.
    m_favourites.scenes.push_back(
        std::make_unique<LightScene>(QStringLiteral("aurora"), QStringLiteral("Aurora"), std::move(steps)));
    LightDevice& strip = addLight(DeviceType::Code57, QStringLiteral("S1"), colour(10, 50));
    LightDevice& key = addLight(DeviceType::Code53, QStringLiteral("K1"), white(200));
    PostedChanges posted(m_rig.services().notificationCenter);
    // Runs the queue after each request, because the checks read the light's values straight away.
    const auto set = [this](const char* serial, const char* lights) {
        reply(QByteArrayLiteral(R"({"jsonrpc":"2.0","method":"setDeviceConfiguration","params":{"deviceID":")") +
              serial + R"(","lights":)" + lights + "}}");
        applyQueuedChanges();
    };

    set("K1", R"({"sceneId":"aurora"})");
    // This light has no scenes, so the request leaves it as it was.
    EXPECT_EQ(key.currentLightValues()->scene(), nullptr);

    set("S1", R"({"sceneId":"aurora"})");
    ASSERT_NE(strip.currentLightValues()->scene(), nullptr);
    EXPECT_EQ(strip.currentLightValues()->scene()->id(), QStringLiteral("aurora"));
    // The list was not cleared after the request to K1, so the single entry also shows that K1
    // posted nothing.
    EXPECT_EQ(posted.names, QStringList{QStringLiteral("favoriteSceneDidChange@S1:padmira")});

    // The scene that already runs changes nothing and posts nothing.
    posted.names.clear();
    set("S1", R"({"sceneId":"aurora"})");
    EXPECT_TRUE(posted.names.isEmpty());

    set("S1", R"({"hue":240})");
    EXPECT_EQ(strip.currentLightValues()->scene(), nullptr);
    EXPECT_EQ(strip.currentLightValues()->hue(), 240.0);
    // Leaving a scene is posted under the same name as starting one. The new hue adds no entry,
    // since the recorder does not listen for hue changes.
    EXPECT_EQ(posted.names, QStringList{QStringLiteral("favoriteSceneDidChange@S1:padmira")});
}

// With the controls linked, a strip copies the scene along with a colour to the other strips: a remote colour change
// leaves the scene before it writes the colour, so no strip takes up the scene being left.
TEST_F(RemoteProtocolHandlerTest, AColourChangeLeavesTheSceneBeforeLinkedStripsCopyIt)
{
    LinkingRemoteDelegate linking;
    // The manager is given the address of a local object, so the delegate has to be taken back
    // before this test returns.
    m_rig.manager().setDelegate(&linking);
    // Gives values that play the scene at a chosen hue, so that two strips can share the scene and
    // still differ in colour.
    const auto playingAt = [](double hue) {
        std::unique_ptr<LightValues> values = playing(QStringLiteral("aurora"));
        values->setHue(hue);
        return values;
    };
    // Only the first strip plays the scene. The second is a plain colour at hue 10, so a scene
    // found on it later can only have been copied from the first.
    LightDevice& first = addLight(DeviceType::Code57, QStringLiteral("S1"), playingAt(120));
    LightDevice& second = addLight(DeviceType::Code57, QStringLiteral("S2"), colour(10, 50));
    const auto set = [this](const char* serial, const char* lights) {
        reply(QByteArrayLiteral(R"({"jsonrpc":"2.0","method":"setDeviceConfiguration","params":{"deviceID":")") +
              serial + R"(","lights":)" + lights + "}}");
        applyQueuedChanges();
    };

    set("S1", R"({"hue":200})");
    EXPECT_EQ(first.currentLightValues()->scene(), nullptr);
    EXPECT_EQ(second.currentLightValues()->scene(), nullptr) << "the linked strip took up the scene being left";
    // The request named S1 only, so the new hue on S2 shows that linking really took place and
    // that the missing scene is not just a missing copy.
    EXPECT_EQ(second.currentLightValues()->hue(), 200.0);

    // Every strip: the second, still in its scene at another hue, must not hand the scene back to the first.
    first.setCurrentLightValues(playingAt(120), wholeRecordKey());
    // Both strips play the scene again, the first already at the requested hue of 120 and the
    // second at 10, so only the second needs a new hue. Were its scene still set when that hue is
    // written, linking would copy the scene back to the first strip, which has already left it.
    second.setCurrentLightValues(playingAt(10), wholeRecordKey());
    set("0.0.0.0", R"({"hue":120})");
    EXPECT_EQ(first.currentLightValues()->scene(), nullptr) << "the next strip restarted the scene on the first";
    EXPECT_EQ(second.currentLightValues()->scene(), nullptr);
    EXPECT_EQ(second.currentLightValues()->hue(), 120.0);
    // The rig belongs to the fixture and outlives the local delegate. The test uses EXPECT checks
    // only, because an ASSERT that fails would return early and skip this line.
    m_rig.manager().setDelegate(nullptr);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
