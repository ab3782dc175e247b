// Adding a light all the way into the list of lights. The set-up window, opened through the program's "Add
// Accessory…" action, drives a simulated Bluetooth radio (build machines have no adapter): it finds a light, installs
// the installation's certificates on it, hands it the network and password and sees it join. The light then comes up
// on the loopback network of the private namespace (tests/support/netns/with-private-avahi.sh), serving the secure
// channel with the identity it was given over Bluetooth and announced through the private avahi-daemon; a real
// device manager finds it by its ordinary discovery, and once the set-up window has ended the main window shows its
// row.

#include "app/StatusItem.h"
#include "app/StatusItemCoordinator.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightSceneServices.h"
#include "devices/manager/DeviceManager.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemClock.h"
#include "securechannel/certificates/CertificateManager.h"
#include "tests/e2e/EndToEndTimes.h"
#include "tests/e2e/PrivateDaemonTest.h"
#include "tests/support/lightsim/SecureLightEndpoint.h"
#include "tests/support/setuplight/SetupWindowRig.h"
#include "tests/support/timing/EventLoopWait.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "tests/support/ui/RecordingAlertPresenter.h"
#include "ui/devicelist/LumidockViewController.h"
#include "ui/devicelist/LumidockWindowController.h"
#include "ui/devicerow/DeviceRowLayout.h"
#include "ui/devicerow/VantorTableCellView.h"
#include "ui/presentation/InterfaceServices.h"
#include "ui/setup/SetupPages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;
using namespace EndToEndTimes;

// Discovery, resolution, the first echo reply and the light's initialisation over the secure channel, on a busy
// two-core machine.
constexpr auto listedTimeout = 20s;

// The identity the light received over Bluetooth, as it serves with it once on the network.
std::optional<SecureLightCredentials> installedIdentity(const CertificateReceiver& light)
{
    if (!light.isComplete()) {
        return std::nullopt;
    }
    QStringList chain;
    for (const X509Certificate& certificate : light.deviceChain()) {
        chain.append(certificate.pem());
    }
    return SecureLightCredentials::fromPem(chain.join(u'\n'), light.deviceKey()->pem(), light.rootCertificate()->pem());
}

// The list's row of the light with the serial number, if it has one.
VantorTableCellView* rowOf(const LumidockViewController& list, const QString& serialNumber)
{
    for (TableCellView* row : list.rows()) {
        const auto* light = qobject_cast<const LightDevice*>(row->objectValue());
        if (light != nullptr && light->currentAccessoryInfo() != nullptr &&
            light->currentAccessoryInfo()->serialNumber() == serialNumber) {
            return qobject_cast<VantorTableCellView*>(row);
        }
    }
    return nullptr;
}

class SetupJoinEndToEndTest : public PrivateDaemonTest {};

TEST_F(SetupJoinEndToEndTest, ALightThatJoinsTheNetworkIsListedWhenTheSetUpEnds)
{
    // The light's address on the namespace's loopback network, where it goes once it has joined.
    constexpr int number = 30;
    const QString serialNumber = QStringLiteral("VVR-SETUP-30");

    // The program's own services: the daemon and the light keep real time, the set-up its manual clock.
    SystemClock clock;
    NotificationCenter notificationCenter;
    LightSceneServices scenes;
    DeviceServices services{clock, notificationCenter, m_defaults.preferences(), scenes};
    DeviceManager manager(services);
    manager.start();

    // The certificate authority where the program keeps it, so that the secure channel trusts what the set-up gave.
    SetupWindowRig::Options rigOptions;
    rigOptions.dataFolder = CertificateManager::defaultDataFolder();
    SetupWindowRig rig(rigOptions);
    RecordingAlertPresenter alerts;
    ConfiguredHelpLinks helpLinks;
    const InterfaceServices interfaceServices{manager, m_defaults.preferences(), clock,
                                              alerts,  notificationCenter,       helpLinks.links()};
    // No tray: the main window holds the list.
    auto coordinator = std::make_unique<StatusItemCoordinator>(
        StatusItemCoordinator::Services{{interfaceServices, [] { return true; }, [] {}}}, nullptr);
    coordinator->setCellMaker(VantorTableCellView::maker(
        DeviceRowServices{interfaceServices, nullptr, [](LightDevice&, DeviceSettingsTab, bool) {}}));
    coordinator->setSetupWindowFactory([&rig] { return rig.takeWindow(); });

    coordinator->statusMenuItemPerformStandardAction();
    LumidockWindowController* main = coordinator->mainWindowController();
    ASSERT_NE(main, nullptr);
    const LumidockViewController& list = *main->contentViewController();
    EXPECT_TRUE(list.rows().isEmpty());

    // The list's add button, as a person adds a light.
    ASSERT_TRUE(list.addAccessoryButton()->isVisibleTo(main->window()));
    list.addAccessoryButton()->click();
    BluetoothSetupWindowController* window = coordinator->bluetoothSetupWindowController();
    ASSERT_EQ(window, &rig.window());
    EXPECT_TRUE(window->isVisible());

    SimulatedSetupLight::Options lightOptions = rig.lightOptions();
    lightOptions.ipAddress = {127, 0, 0, number};
    const QUuid light = rig.addLight(lightOptions);
    rig.search();
    ASSERT_EQ(window->state(), SetupState::accessories);
    rig.connectLight(light);
    rig.prepare();
    ASSERT_EQ(window->state(), SetupState::wifiConfiguration);
    rig.join(QStringLiteral("Home"));
    rig.advance(3s);
    ASSERT_EQ(window->state(), SetupState::finish);
    EXPECT_EQ(window->connectedDeviceAddress(), LightNetwork::address(number).toString());
    EXPECT_EQ(window->pages().statusLine->text(),
              QStringLiteral("\"Vantor Vell Rix\" connected to \"Home\" successfully."));
    EXPECT_TRUE(list.rows().isEmpty()) << "the window neither adds nor selects the light";

    // Joined: the light comes up at the address it reported, with the identity it was given, and announces itself.
    const std::optional<SecureLightCredentials> identity = installedIdentity(rig.radio().light(light).certificates());
    ASSERT_TRUE(identity) << rig.radio().light(light).certificates().errors().join(u'\n').toStdString();
    ASSERT_TRUE(m_network.add({.number = number,
                               .product = QStringLiteral("Vantor Vell Rix"),
                               .serialNumber = serialNumber,
                               .secure = *identity}))
        << m_network.errorString().toStdString();
    ASSERT_TRUE(m_network.waitUntilAnnounced(announceTimeout)) << m_network.errorString().toStdString();

    // OK ends the set-up; the lights come back, and the new one is among them.
    window->pages().ok->click();
    EXPECT_EQ(coordinator->bluetoothSetupWindowController(), nullptr);
    EXPECT_EQ(rig.endings(), 1);
    EXPECT_TRUE(main->window()->isVisible());
    ASSERT_TRUE(waitUntil([&list, &serialNumber] { return rowOf(list, serialNumber) != nullptr; }, listedTimeout))
        << list.rows().size() << " rows, " << manager.devices().size() << " lights found";
    const VantorTableCellView* row = rowOf(list, serialNumber);
    ASSERT_NE(row, nullptr) << "a light row";
    EXPECT_EQ(row->widgets().nameLabel->text(), QStringLiteral("Vantor Vell Rix"));
    EXPECT_EQ(list.rows().size(), 1);
    // Reached over the secure channel, which the program opens only to an identity its own authority issued.
    const auto* device = qobject_cast<const LightDevice*>(row->objectValue());
    EXPECT_NE(device->webSocketConnection(), nullptr);
    EXPECT_GE(m_network.light(number).secureEndpoint()->clientCount(), 1);

    coordinator.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    manager.stop();
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
