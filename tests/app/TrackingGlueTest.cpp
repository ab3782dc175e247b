/*
 * Checks which analytics events come out of the app delegate when notifications about lights and
 * screens are posted. startTracking joins the delegate to the rig's clock, notification centre and
 * preferences and gives it a factory whose analytics clients record their events. A test then
 * posts a notification, moves the clock and compares the recorded events. Switching a light and
 * opening a screen are recorded at once, while brightness, colour temperature and favourites wait
 * for a pause of two seconds, so the clock has to be advanced before they show. Tracking must be
 * started before the first post.
 */
#include "app/LumidockAppDelegate.h"

#include "app/TrackingManager.h"
#include "devices/light/DeviceNotifications.h"
#include "devices/products/DeviceFactory.h"
#include "foundation/config/ProgramConfiguration.h"
#include "remote/RemoteLightsEditor.h"
#include "tests/support/LightRecords.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/telemetry/TestAnalyticsTracker.h"
#include "tests/support/timing/EventLoopWait.h"
#include "ui/kit/InterfaceNotifications.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;
using Captured = TestAnalyticsTracker::CapturedEvent;

// The delegate's tracking over the test's services, with analytics clients that record what they are given.
class TrackingGlueTest : public ManagerTestFixture {
protected:
    void SetUp() override
    {
        ManagerTestFixture::SetUp();
        // Comes before any test calls startTracking, which hands on the preferences of these same
        // defaults.
        m_rig.services().defaults.registerTable();
    }

    void TearDown() override
    {
        // The delegate works with the rig's services, so it has to go before the base class takes
        // down its part. Left to the destructor, it would outlive TearDown.
        m_delegate.reset();
        ManagerTestFixture::TearDown();
    }

    // Called by each test itself and not by SetUp, so that a test can first store a preference
    // that the start depends on, as the one for the user's switch does.
    void startTracking()
    {
        m_delegate->startTracking(
            {m_rig.services().clock, m_rig.services().notificationCenter, m_rig.services().defaults.preferences(),
             [this] {
                 // The delegate gets a factory, not a finished manager. Data and crash folders lie
                 // in the temporary folder, so a run leaves nothing in the user's own.
                 return std::make_unique<TrackingManager>(
                     m_rig.services().clock, m_rig.services().defaults.preferences(), ProgramConfiguration(),
                     m_folder.filePath(QStringLiteral("data")), m_folder.filePath(QStringLiteral("crashes")),
                     [this](std::chrono::system_clock::time_point, const std::shared_ptr<IdentityProviding>&) {
                         // The caller of this function gets the ownership and the test keeps only
                         // a plain pointer. Each new client is added at the end, so the length of
                         // the list tells how many were made.
                         auto client = std::make_unique<TestAnalyticsTracker>();
                         m_clients.push_back(client.get());
                         return client;
                     });
             }});
    }

    // What the current analytics client recorded; nothing without one.
    QList<Captured> events() const
    {
        // The manager may be missing before the start, and it has no client while analytics is
        // off. Both are checked first, because the list of clients may then be empty and back
        // would not be allowed on it.
        const TrackingManager* manager = m_delegate->trackingManager();
        return manager && manager->ledgerix() ? m_clients.back()->capturedEvents() : QList<Captured>();
    }

    // A key light (device type 205) that has reported its accessory info and, when asked, white values at 50 %.
    std::unique_ptr<LightDevice> readLight(const QString& serialNumber, bool withValues = true)
    {
        NetService service(serialNumber, QStringLiteral("_vlb._tcp."), QStringLiteral("local."));
        service.setHostName(QStringLiteral("127.0.0.1"));
        service.setPort(9123);
        // The device type in this record is the number that base expects as product_id, so the two
        // have to be changed together.
        service.setTxtRecordData(LightRig::txtRecord({{QStringLiteral("dt"), QStringLiteral("205")}}));
        std::unique_ptr<LightDevice> light = DeviceFactory::device(service, m_rig.management());
        Json info = {{"productName", "Vantor Rix"}, {"hardwareBoardType", 53},
                     {"firmwareBuildNumber", 218},  {"firmwareVersion", "1.0.3"},
                     {"displayName", "Vantor Rix"}, {"serialNumber", JsonCoding::toStdString(serialNumber)},
                     {"features", Json::array()}};
        // The serial number from this info comes back as product_uuid in the tracked events, which
        // is how the tests tell their lights apart.
        light->setCurrentAccessoryInfo(AccessoryInfo::fromJson(info).take(), wholeRecordKey());
        // Without this step the light has reported its info but no values, the case in which only
        // switching gives an event.
        if (withValues) {
            auto values = std::make_unique<LightValues>(true, 3.0);
            values->setOn(1);
            values->setBrightness(50);
            light->setCurrentLightValues(std::move(values), wholeRecordKey());
        }
        return light;
    }

    void post(QLatin1String name, LightDevice* light, const QString& origin = QString())
    {
        // An empty origin leaves the key out altogether instead of sending an empty text. The
        // tracked event then names ui as its origin.
        m_rig.services().notificationCenter.post(
            name, light,
            origin.isEmpty() ? QVariantMap() : QVariantMap{{QString(LumidockAppDelegate::originKey), origin}});
    }

    // The properties shared by the expected events about a light. Events about screens carry none
    // of them.
    static PropertyMap base(const QString& serialNumber)
    {
        return {{QStringLiteral("manufacturer"), "Velbrin"},
                {QStringLiteral("model"), "Vantor Rix"},
                {QStringLiteral("product_id"), 205},
                {QStringLiteral("product_uuid"), serialNumber}};
    }

    // Takes the first map by value and adds to that copy. The tests compare the whole map, so a
    // property too many fails as much as one that is missing.
    static PropertyMap with(PropertyMap properties, const PropertyMap& more)
    {
        properties.insert(more.begin(), more.end());
        return properties;
    }

    QTemporaryDir m_folder;
    // Not owned, in the order they were made; the last is the current one. A pointer here doesn't
    // keep its client alive.
    std::vector<TestAnalyticsTracker*> m_clients;
    // Made together with the test object, but it tracks nothing until startTracking is called.
    std::unique_ptr<LumidockAppDelegate> m_delegate = std::make_unique<LumidockAppDelegate>();
};

TEST_F(TrackingGlueTest, ASimulatedLightThatInitialisesIsTrackedWithWhatItReported)
{
    // Started before the manager exists, so that the light's initialisation cannot pass unheard.
    startTracking();
    const auto manager = m_rig.makeManager();
    SimulatedLight& simulated = m_rig.simulate(QStringLiteral("Vantor Rix"), QStringLiteral("SN-RIX"));
    LightRig::addLight(*manager, simulated, QStringLiteral("Rix"));
    ASSERT_TRUE(m_rig.untilListed(*manager, 1));

    const QList<Captured> tracked = events();
    ASSERT_EQ(tracked.size(), 1);
    EXPECT_EQ(tracked.front().eventName, QStringLiteral("device_initialized"));
    // The firmware values are taken from the simulated product, not written out, so they follow
    // the simulation. There is no origin among them, unlike in the events for changed settings.
    EXPECT_EQ(tracked.front().properties,
              with(base(QStringLiteral("SN-RIX")),
                   {{QStringLiteral("firmware_version"), simulated.product().firmwareVersion},
                    {QStringLiteral("firmware_build_number"), simulated.product().firmwareBuildNumber},
                    {QStringLiteral("wifi_frequency"), 2437},
                    {QStringLiteral("wifi_rssi"), -52},
                    {QStringLiteral("remote_paired"), false},
                    {QStringLiteral("connection_type"), "wifi"},
                    {QStringLiteral("max_brightness_percentage"), 100}}));
}

TEST_F(TrackingGlueTest, ABurstOfChangesIsTrackedOnceTwoSecondsAfterItsLastChangeWithTheLastValue)
{
    startTracking();
    const auto light = readLight(QStringLiteral("SN-1"));
    // The changes come at 0, 1500 and 3000 ms, each within two seconds of the one before, so each
    // starts the pause again. A pause counted from the first change alone would end at 2000 ms and
    // fail the check in the second round.
    for (const double brightness : {10.0, 20.0, 49.9}) {
        workingValues(*light).setBrightness(brightness);
        post(DeviceNotifications::brightnessDidChange, light.get());
        m_rig.services().clock.advance(1500ms);
        EXPECT_TRUE(events().isEmpty()) << brightness;
    }
    // The loop ends 1500 ms after the last change. This makes it 1999 ms, still nothing, and the
    // next millisecond completes the two seconds.
    m_rig.services().clock.advance(499ms);
    EXPECT_TRUE(events().isEmpty());
    m_rig.services().clock.advance(1ms);

    const QList<Captured> tracked = events();
    ASSERT_EQ(tracked.size(), 1);
    EXPECT_EQ(tracked.front().eventName, QStringLiteral("lights_settings_changed"));
    // The fraction is cut off, not rounded: 49.9 is tracked as 49.
    EXPECT_EQ(tracked.front().properties, with(base(QStringLiteral("SN-1")),
                                               {{QStringLiteral("origin"), "ui"}, {QStringLiteral("brightness"), 49}}));
    // The earlier changes must not come out late either.
    m_rig.services().clock.advance(10s);
    EXPECT_EQ(events().size(), 1);
}

TEST_F(TrackingGlueTest, ChangesOfAnotherLightKindOrOriginAreThrottledApart)
{
    startTracking();
    const auto first = readLight(QStringLiteral("SN-1"));
    const auto second = readLight(QStringLiteral("SN-2"));
    const struct {
        const char* name;
        QLatin1String notification;
        LightDevice* light;
        QString origin;
        // How many events the two posts of a round give: one when the second joins the pause of
        // the first, two when it has a pause of its own.
        qsizetype events;
    } cases[] = {
        {"same light, kind and origin", DeviceNotifications::brightnessDidChange, first.get(), QString(), 1},
        {"same, origin given as ui", DeviceNotifications::brightnessDidChange, first.get(), QStringLiteral("ui"), 1},
        {"another light", DeviceNotifications::brightnessDidChange, second.get(), QString(), 2},
        {"another kind", DeviceNotifications::colorTemperatureDidChange, first.get(), QString(), 2},
        {"another origin", DeviceNotifications::brightnessDidChange, first.get(), RemoteLightsEditor::origin, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The client keeps the events of all the rounds, so each round counts only what it added.
        const qsizetype before = events().size();
        post(DeviceNotifications::brightnessDidChange, first.get());
        // Half of the pause. A second post of the same sort moves the end from 2 s to 3 s and
        // leaves one event; one of another sort lets the first end at 2 s and ends its own at 3 s.
        m_rig.services().clock.advance(1s);
        post(c.notification, c.light, c.origin);
        m_rig.services().clock.advance(2s);
        EXPECT_EQ(events().size() - before, c.events);
    }
}

TEST_F(TrackingGlueTest, AChangeThroughTheControlServerIsTrackedWithItsOrigin)
{
    startTracking();
    const auto light = readLight(QStringLiteral("SN-1"));
    // The light was read as on, so it is switched off first to make the request a real change. The
    // test posts nothing itself: what is tracked comes from the editor's own notifications.
    workingValues(*light).setOn(0);
    RemoteLightsEditor(m_rig.services().notificationCenter)
        .applyValidatedLights({{"on", true}, {"brightness", 33.7}}, *light);

    // Switching is tracked at once, the brightness after the pause.
    QList<Captured> tracked = events();
    ASSERT_EQ(tracked.size(), 1);
    EXPECT_EQ(tracked.front().properties, with(base(QStringLiteral("SN-1")),
                                               {{QStringLiteral("origin"), "padmira"}, {QStringLiteral("on"), true}}));
    m_rig.services().clock.advance(2s);
    tracked = events();
    ASSERT_EQ(tracked.size(), 2);
    EXPECT_EQ(tracked.back().properties, with(base(QStringLiteral("SN-1")), {{QStringLiteral("origin"), "padmira"},
                                                                             {QStringLiteral("brightness"), 33}}));
}

TEST_F(TrackingGlueTest, FavouritesAreTrackedWithTheLightsValuesWhenThePauseEnds)
{
    startTracking();
    const auto light = readLight(QStringLiteral("SN-1"));
    LightValues& values = workingValues(*light);
    // With this off, the favourite is expected to carry hue and saturation and no temperature.
    values.setTemperatureBased(false);
    values.setHue(359.9);
    values.setSaturation(7.5);
    values.setBrightness(30.2);
    post(DeviceNotifications::favoriteColorDidChange, light.get());
    // Without a scene there is no scene to report.
    post(DeviceNotifications::favoriteSceneDidChange, light.get());
    m_rig.services().clock.advance(2s);
    // Two notifications were posted, yet one event came: the one for the scene gave none.
    ASSERT_EQ(events().size(), 1);
    // Cut off again, not rounded: 359.9 gives 359, so the hue does not become 360, and 7.5 gives
    // 7.
    EXPECT_EQ(events().back().properties, with(base(QStringLiteral("SN-1")), {{QStringLiteral("origin"), "ui"},
                                                                              {QStringLiteral("on"), true},
                                                                              {QStringLiteral("brightness"), 30},
                                                                              {QStringLiteral("hue"), 359},
                                                                              {QStringLiteral("saturation"), 7}}));

    SceneElement::List steps;
    // The steps stay empty, since only their number, 4, is tracked.
    for (int i = 0; i < 4; ++i) {
        steps.push_back(std::make_unique<SceneElement>());
    }
    auto playing = std::make_unique<LightValues>(
        std::make_unique<LightScene>(QStringLiteral("s1"), QStringLiteral("Sunset"), std::move(steps)), 3.0);
    playing->setOn(1);
    playing->setBrightness(12);
    light->setCurrentLightValues(std::move(playing), wholeRecordKey());
    post(DeviceNotifications::favoriteSceneDidChange, light.get(), RemoteLightsEditor::origin);
    m_rig.services().clock.advance(2s);
    ASSERT_EQ(events().size(), 2);
    // While a scene plays, its name and number of steps take the place of hue and saturation.
    EXPECT_EQ(events().back().properties,
              with(base(QStringLiteral("SN-1")), {{QStringLiteral("origin"), "padmira"},
                                                  {QStringLiteral("on"), true},
                                                  {QStringLiteral("brightness"), 12},
                                                  {QStringLiteral("scene_name"), "Sunset"},
                                                  {QStringLiteral("num_scene_elements"), 4}}));
}

TEST_F(TrackingGlueTest, ALightWithoutValuesIsTrackedAsOffAndGivesNoValueEvents)
{
    startTracking();
    const auto light = readLight(QStringLiteral("SN-1"), false);
    for (const QLatin1String name :
         {DeviceNotifications::brightnessDidChange, DeviceNotifications::colorTemperatureDidChange,
          DeviceNotifications::favoriteColorDidChange, DeviceNotifications::favoriteSceneDidChange}) {
        post(name, light.get());
    }
    // Lets the pause run out, as an event that is merely waiting would also leave the list empty.
    m_rig.services().clock.advance(2s);
    EXPECT_TRUE(events().isEmpty());
    post(DeviceNotifications::lightsDidSwitch, light.get());
    ASSERT_EQ(events().size(), 1);
    EXPECT_EQ(events().front().properties,
              with(base(QStringLiteral("SN-1")), {{QStringLiteral("origin"), "ui"}, {QStringLiteral("on"), false}}));
}

TEST_F(TrackingGlueTest, ALightGoneBeforeThePauseEndsIsNotTracked)
{
    startTracking();
    auto light = readLight(QStringLiteral("SN-1"));
    post(DeviceNotifications::brightnessDidChange, light.get());
    // Destroyed while its pause is still running. The end of the pause has to notice that and must
    // not read the light any more.
    light.reset();
    m_rig.services().clock.advance(2s);
    EXPECT_TRUE(events().isEmpty());

    // A new light in its place starts a pause of its own.
    light = readLight(QStringLiteral("SN-2"));
    // The new light may even get the address of the old one, so what was left from that one must
    // not swallow this change.
    post(DeviceNotifications::brightnessDidChange, light.get());
    m_rig.services().clock.advance(2s);
    ASSERT_EQ(events().size(), 1);
}

TEST_F(TrackingGlueTest, ScreensOpenedAreTrackedByName)
{
    startTracking();
    const auto light = readLight(QStringLiteral("SN-1"));
    m_rig.services().notificationCenter.post(InterfaceNotifications::willShowPreferences);
    post(InterfaceNotifications::willOpenDeviceSettings, light.get());
    // Not among the observed notifications.
    m_rig.services().notificationCenter.post(InterfaceNotifications::willOpenMainPopover);

    const QList<Captured> tracked = events();
    ASSERT_EQ(tracked.size(), 2);
    EXPECT_EQ(tracked.at(0).properties, (PropertyMap{{QStringLiteral("screen_name"), "preferences"}}));
    EXPECT_EQ(tracked.at(1).properties, (PropertyMap{{QStringLiteral("screen_name"), "accessorySettings"}}));
}

TEST_F(TrackingGlueTest, AnalyticsFollowsTheUsersSwitch)
{
    // Stored before the start, because the start reads it. The key is the reverse of the switch:
    // true means that analytics is off.
    m_rig.services().defaults.store().setValue(QStringLiteral("velbrinTrackingDisabled"), true);
    startTracking();
    EXPECT_FALSE(m_delegate->velbrinTrackingEnabled());
    const auto light = readLight(QStringLiteral("SN-1"));
    EXPECT_TRUE(m_clients.empty());
    EXPECT_FALSE(m_delegate->isObservingTrackingNotifications());

    // With no earlier client to wait for, the new one is there as soon as the call returns.
    m_delegate->setVelbrinTrackingEnabled(true);
    ASSERT_EQ(m_clients.size(), 1U);
    // Asked again, still one client and every event once.
    m_delegate->startVelbrinTracking();
    EXPECT_EQ(m_clients.size(), 1U);
    post(DeviceNotifications::lightsDidSwitch, light.get());
    // Observers registered twice would show here as two events for one switching.
    EXPECT_EQ(events().size(), 1);

    // Leaves a change waiting in its pause when analytics is switched off.
    post(DeviceNotifications::brightnessDidChange, light.get());
    m_delegate->setVelbrinTrackingEnabled(false);
    // The user's switch is final: the client drops what it holds and sends nothing more.
    EXPECT_TRUE(m_clients.back()->wasSwitchedOff());
    EXPECT_EQ(m_delegate->trackingManager()->ledgerix(), nullptr);
    EXPECT_FALSE(m_delegate->isObservingTrackingNotifications());
    EXPECT_TRUE(m_rig.services().defaults.store().boolValue(QStringLiteral("velbrinTrackingDisabled")));
    // Both the end of that pause and a switching, which is otherwise tracked at once, fall into
    // the time without analytics.
    m_rig.services().clock.advance(2s);
    post(DeviceNotifications::lightsDidSwitch, light.get());

    // Switched on again: a new client once the old one has ended, which has seen nothing of the time in between.
    m_delegate->setVelbrinTrackingEnabled(true);
    EXPECT_EQ(m_clients.size(), 1U);
    // The replacement comes through the event loop, not through the rig's clock, so the test has
    // to wait for it. From then on events reads the second client, which must be empty.
    ASSERT_TRUE(waitUntil([this] { return m_clients.size() == 2U; }));
    EXPECT_TRUE(events().isEmpty());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
