#include "app/updates/UpdateManager.h"

#include "desktop/UserNotificationCenter.h"
#include "devices/light/LightDevice.h"
#include "tests/support/LogCapture.h"
#include "tests/support/dbus/FakeNotificationServer.h"
#include "tests/support/dbus/PrivateBus.h"
#include "tests/support/lightrig/LightRigFixtures.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "tests/support/ui/TestInterfaceServices.h"
#include "tests/support/updatefeed/FakeUpdateFeed.h"
#include "updates/SoftwareUpdater.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

const QUrl updateManagerReleasePage(QStringLiteral("https://example.org/releases/3.3"));

// The update manager with everything real around it: simulated lights whose firmware is older than the image the
// program ships, an update feed on loopback read by the program's updater, and a notification server on a private
// session bus. The status item's badge, the browser and the settings window are recorded.
class UpdateManagerTest : public DeviceManagerFixture {
protected:
    void SetUp() override
    {
        DeviceManagerFixture::SetUp();
        m_rig.services().defaults.registerTable();
        m_rig.services().defaults.preferences().setValue(DefaultsKey::automaticallyChecksForUpdates, false);
        m_rig.services().services.firmwareVersionReader = [](const QString&) {
            return std::optional(FirmwareVersionInfo{QStringLiteral("9.9.9"), 60000});
        };
        ASSERT_TRUE(m_bus.isRunning());
        startNotificationServer();
        m_centre = std::make_unique<UserNotificationCenter>(m_bus.connect(QStringLiteral("program")),
                                                            QStringLiteral("Lumidock"),
                                                            QStringLiteral("com.trandel.AccessoryLumidock"));
        m_feed.setReleases({{QStringLiteral("520"), QStringLiteral("3.3"), updateManagerReleasePage.toString()}});
        m_updater = std::make_unique<SoftwareUpdater>(
            m_feed.url().toString(), QStringLiteral("500"),
            SoftwareUpdater::Services{m_rig.services().clock, m_rig.services().defaults.preferences(),
                                      [] { return QDateTime::currentDateTimeUtc(); },
                                      [this](const QUrl& page) {
                                          m_openedPages.append(page);
                                          return true;
                                      }});
    }

    void TearDown() override
    {
        m_updateManager.reset();
        m_updater.reset();
        DeviceManagerFixture::TearDown();
    }

    void startNotificationServer()
    {
        m_server = std::make_unique<FakeNotificationServer>(m_bus.connect(QStringLiteral("server")));
        ASSERT_TRUE(m_server->registered());
    }

    // The manager as the services make it, once it knows whether it may notify.
    void makeUpdateManager()
    {
        UpdateManager::Services services{
            testInterfaceServices(m_rig.services(), m_rig.manager(), m_alerts, m_helpLinks.links()),
            *m_centre,
            m_updater.get(),
            QStringLiteral("Lumidock"),
            [this] { return m_today; },
            [this](bool pending) { m_badges.push_back(pending); },
            [this](LightDevice& light) { m_openedSettings.append(&light); }};
        m_updateManager = std::make_unique<UpdateManager>(std::move(services));
        m_rig.manager().addClient(*m_updateManager);
        ASSERT_TRUE(
            m_rig.advanceUntil([this] { return m_updateManager->authorizedToSendNotifications().has_value(); }));
    }

    // Runs one background check to its end.
    void backgroundCheck()
    {
        m_updater->checkForUpdatesInBackground();
        ASSERT_TRUE(m_rig.advanceUntil([this] { return !m_updater->isChecking(); }));
    }

    // Until the server has shown this many notifications, then a little longer for any it should not show.
    bool untilShown(qsizetype count)
    {
        const bool reached = m_rig.advanceUntil([&] { return m_server->shown().size() >= count; });
        m_rig.settle(500ms);
        return reached && m_server->shown().size() == count;
    }

    bool badge() const { return !m_badges.empty() && m_badges.back(); }

    RecordingAlertPresenter m_alerts;
    ConfiguredHelpLinks m_helpLinks;
    PrivateBus m_bus;
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<UserNotificationCenter> m_centre;
    FakeUpdateFeed m_feed;
    std::unique_ptr<SoftwareUpdater> m_updater;
    std::unique_ptr<UpdateManager> m_updateManager;
    QDate m_today{2026, 3, 14};
    std::vector<bool> m_badges;
    QList<QUrl> m_openedPages;
    QList<LightDevice*> m_openedSettings;
};

// A newer version badges the status item and is announced once a day; nothing opens by itself.
TEST_F(UpdateManagerTest, NewerVersionIsAnnouncedOnceADayWithTheBadge)
{
    makeUpdateManager();
    backgroundCheck();
    ASSERT_TRUE(untilShown(1));
    const FakeNotificationServer::Shown shown = m_server->shown().constFirst();
    EXPECT_EQ(shown.summary, QStringLiteral("Software Update Available"));
    EXPECT_EQ(shown.body, QStringLiteral("Lumidock 3.3 is now available."));
    EXPECT_EQ(shown.actions.value(0), UserNotificationCenter::defaultActionIdentifier());
    EXPECT_TRUE(badge());
    EXPECT_TRUE(m_updateManager->updates().value(UpdateManager::appUpdateIdentifier()));
    EXPECT_EQ(m_updateManager->notificationIDsSent(),
              QStringList{QStringLiteral("com.trandel.AccessoryLumidock.update:2026-03-14")});

    backgroundCheck();
    EXPECT_TRUE(untilShown(1)) << "the same day";
    m_today = m_today.addDays(1);
    backgroundCheck();
    EXPECT_TRUE(untilShown(2)) << "the next day";
    EXPECT_TRUE(m_openedPages.isEmpty());
}

// Clicking the notification lets the next check show the update: its release page opens, once.
TEST_F(UpdateManagerTest, TheNotificationOpensTheVersionsPage)
{
    makeUpdateManager();
    backgroundCheck();
    ASSERT_TRUE(untilShown(1));

    m_server->invokeAction(m_server->shown().constFirst().id, UserNotificationCenter::defaultActionIdentifier());
    ASSERT_TRUE(m_rig.advanceUntil([this] { return !m_openedPages.isEmpty(); }));
    EXPECT_EQ(m_openedPages, QList<QUrl>{updateManagerReleasePage});
    EXPECT_TRUE(m_updateManager->updates().value(UpdateManager::appUpdateIdentifier())) << "found again";

    backgroundCheck();
    EXPECT_EQ(m_openedPages.size(), 1) << "the permission was for one check";
    EXPECT_TRUE(untilShown(1));
}

// The pending-update check that follows a click on the status item: nothing without a pending update, the page once
// with one.
TEST_F(UpdateManagerTest, PendingCheckShowsOnlyAPendingUpdate)
{
    makeUpdateManager();
    m_updateManager->checkForUpdatesIfPending();
    m_rig.settle(1s);
    EXPECT_EQ(m_feed.requestCount(), 0);

    backgroundCheck();
    m_updateManager->checkForUpdatesIfPending();
    EXPECT_FALSE(m_updateManager->updates().contains(UpdateManager::appUpdateIdentifier()));
    ASSERT_TRUE(m_rig.advanceUntil([this] { return !m_openedPages.isEmpty(); }));
    EXPECT_EQ(m_feed.requestCount(), 2);
}

// Each light with older firmware is announced once a day, by name, and its action opens that light's settings.
TEST_F(UpdateManagerTest, FirmwareIsAnnouncedOncePerLightADay)
{
    makeUpdateManager();
    const QList<LightDevice*> lights = m_rig.bringUpLights({"Vantor Vell", "Halvo"});
    ASSERT_TRUE(lights.at(0)->isFirmwareUpdateAvailable() && lights.at(1)->isFirmwareUpdateAvailable());
    ASSERT_TRUE(untilShown(2));
    EXPECT_TRUE(badge());
    const FakeNotificationServer::Shown second = m_server->shown().at(1);
    EXPECT_EQ(second.summary, QStringLiteral("Firmware Update Available"));
    EXPECT_EQ(second.body, QStringLiteral("A firmware update is available for %1.").arg(lights.at(1)->name()));
    EXPECT_EQ(second.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open Light Settings"),
                                           QStringLiteral("update"), QStringLiteral("Update Firmware…")}));
    EXPECT_EQ(m_updateManager->notificationIDsSent(),
              (QStringList{QStringLiteral("com.trandel.AccessoryLumidock.update:dev_SN-1:2026-03-14"),
                           QStringLiteral("com.trandel.AccessoryLumidock.update:dev_SN-2:2026-03-14")}));

    // Back after a break the same day: nothing new, the badge stays.
    lights.at(0)->setReachable(false);
    lights.at(0)->setReachable(true);
    EXPECT_TRUE(untilShown(2));
    EXPECT_TRUE(badge());

    m_server->invokeAction(second.id, QStringLiteral("update"));
    ASSERT_TRUE(m_rig.advanceUntil([this] { return !m_openedSettings.isEmpty(); }));
    EXPECT_EQ(m_openedSettings, QList<LightDevice*>{lights.at(1)});

    // The last pending light leaves: the badge goes.
    lights.at(0)->setReachable(false);
    EXPECT_TRUE(badge());
    lights.at(1)->setReachable(false);
    EXPECT_FALSE(badge());
}

// The badge shows while any subject has an update pending, however they come and go: the program's update found
// twice is forgotten at once, a light without an update counts for nothing, and a light reported twice leaves once.
TEST_F(UpdateManagerTest, TheBadgeShowsWhileAnySubjectHasAnUpdatePending)
{
    // No updater: forgetting the program's update starts no check that would find it again.
    m_updater.reset();
    makeUpdateManager();
    const AppcastItem item{QStringLiteral("3.3"), QStringLiteral("520"), QStringLiteral("3.3"),
                           updateManagerReleasePage};
    m_updateManager->didFindValidUpdate(item);
    m_updateManager->didFindValidUpdate(item);
    const QList<LightDevice*> lights = m_rig.bringUpLights({"Oru Strano", "Vantor Vell"});
    ASSERT_FALSE(lights.at(0)->isFirmwareUpdateAvailable());
    ASSERT_TRUE(lights.at(1)->isFirmwareUpdateAvailable());
    m_updateManager->deviceDidConnect(lights.at(1));
    EXPECT_TRUE(badge());

    m_updateManager->checkForUpdatesIfPending();
    EXPECT_TRUE(badge()) << "the light's update is still pending";
    lights.at(1)->setReachable(false);
    EXPECT_FALSE(badge());
    lights.at(1)->setReachable(true);
    EXPECT_TRUE(m_rig.advanceUntil([this] { return badge(); })) << "back";
    lights.at(0)->setReachable(false);
    EXPECT_TRUE(badge());
    lights.at(1)->setReachable(false);
    EXPECT_FALSE(badge());
}

TEST_F(UpdateManagerTest, AHiddenLightIsLeftAlone)
{
    m_rig.services().defaults.store().setValue(QStringLiteral("HiddenDeviceIdentifiers"),
                                               QStringList{QStringLiteral("SN-1")});
    makeUpdateManager();
    const QList<LightDevice*> lights = m_rig.bringUpLights({"Vantor Vell"});
    ASSERT_TRUE(lights.at(0)->hidden());
    EXPECT_TRUE(untilShown(0));
    EXPECT_FALSE(badge());
    EXPECT_TRUE(m_updateManager->updates().isEmpty());
}

// A notification server that starts after the program is found at the next light: nothing is given up for the day.
TEST_F(UpdateManagerTest, ANotificationServerThatStartsLaterIsUsed)
{
    m_server.reset();
    makeUpdateManager();
    EXPECT_EQ(m_updateManager->authorizedToSendNotifications(), false);
    m_rig.bringUpLights({"Vantor Vell"});
    m_rig.settle(1s);
    EXPECT_TRUE(badge());

    startNotificationServer();
    const QList<LightDevice*> later = m_rig.bringUpLights({"Halvo"});
    ASSERT_TRUE(untilShown(1));
    EXPECT_EQ(m_server->shown().constFirst().body,
              QStringLiteral("A firmware update is available for %1.").arg(later.at(0)->name()));
    EXPECT_EQ(m_updateManager->authorizedToSendNotifications(), true);
}

// A feed that cannot be read announces nothing and badges nothing; its failure is logged once. Each is the user's
// feed in place of the configured one.
TEST_F(UpdateManagerTest, AnUnreadableFeedAnnouncesNothing)
{
    const std::vector<std::pair<const char*, std::function<void(FakeUpdateFeed&)>>> cases = {
        {"unreachable", [](FakeUpdateFeed& feed) { feed.stop(); }},
        {"oversized", [](FakeUpdateFeed& feed) { feed.setBody(QByteArray(AppcastParser::maximumFeedBytes + 1, ' ')); }},
    };
    makeUpdateManager();
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        FakeUpdateFeed feed;
        feed.setReleases({{QStringLiteral("520"), QStringLiteral("3.3"), updateManagerReleasePage.toString()}});
        arrange(feed);
        m_rig.services().defaults.preferences().setValue(DefaultsKey::updaterFeedURL, feed.url().toString());
        LogCapture log;
        backgroundCheck();
        backgroundCheck();
        EXPECT_TRUE(untilShown(0));
        EXPECT_FALSE(badge());
        EXPECT_EQ(log.count(QStringLiteral("update check failed")), 1);
    }
    EXPECT_EQ(m_feed.requestCount(), 0);
}

TEST_F(UpdateManagerTest, ReleasedManagerLeavesTheUpdater)
{
    makeUpdateManager();
    EXPECT_EQ(m_updater->delegate(), m_updateManager.get());
    m_rig.services().defaults.preferences().setValue(DefaultsKey::updaterFeedURL,
                                                     QStringLiteral("https://example.org/f"));
    EXPECT_EQ(m_updateManager->feedURLString(), QStringLiteral("https://example.org/f"));
    m_updateManager.reset();
    EXPECT_EQ(m_updater->delegate(), nullptr);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
