/*
 * Drives the Bluetooth set-up window through a SetupWindowRig, which holds the window, a simulated
 * radio and its lights. The usual path has a fixed order: a light is added, the search offers it,
 * connectLight() chooses it, prepare() brings up its network list, and a join sends it the chosen
 * network with a password. The tests follow that path, or leave it through a fault, a lost
 * connection, Back, Cancel or missing Bluetooth. They compare the window's state and the widgets
 * in pages() with what the radio and the light hold afterwards.
 */
#include "ui/setup/BluetoothSetupWindowController.h"

#include "desktop/CurrentWiFiNetwork.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/dbus/FakeNetworkManager.h"
#include "tests/support/dbus/PrivateBus.h"
#include "tests/support/setuplight/SetupWindowRig.h"
#include "tests/ui/setup/CancelPoints.h"
#include "ui/setup/SetupPages.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;
using Fault = SimulatedSetupLight::Fault;
using ShortId = SimulatedSetupLight::ShortId;

// A hidden status line gives an empty string, so text left over from an earlier page can't satisfy
// a check. isVisibleTo() asks whether the label would show along with the window, so the answer
// doesn't depend on the window being on screen.
QString statusLine(const BluetoothSetupWindowController& window)
{
    return window.pages().statusLine->isVisibleTo(&window) ? window.pages().statusLine->text() : QString();
}

// What a screen reader reads for the widget.
QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    // A widget without an accessible interface gives an empty name, so a comparison with real text
    // fails instead of crashing.
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Keeps the popup's own order. An entry without text comes out as an empty string, as the second
// one does in the lists expected below, so indexes here match those of the popup.
QStringList networkItems(const BluetoothSetupWindowController& window)
{
    QStringList items;
    const QComboBox* popup = window.pages().networks;
    for (int index = 0; index < popup->count(); ++index) {
        items.append(popup->itemText(index));
    }
    return items;
}

// Which of the three buttons can be pressed, as "OK Cancel Back" with the disabled ones left out.
QString enabledButtons(const BluetoothSetupWindowController& window)
{
    QStringList enabled;
    for (const QPushButton* button : {window.pages().ok, window.pages().cancel, window.pages().back}) {
        // A hidden button counts as one that can't be pressed, even if it is enabled. With none
        // left the result is an empty string, which is what the join expects.
        if (button->isEnabled() && button->isVisibleTo(&window)) {
            enabled.append(button->text());
        }
    }
    return enabled.join(QLatin1Char(' '));
}

// A light of the rig's kind, found, chosen and prepared: the window shows its networks.
QUuid preparedLight(SetupWindowRig& rig)
{
    const QUuid light = rig.addLight(rig.lightOptions());
    // The light is added before the search so that the search can offer it; choosing it and
    // preparing it each build on the step before.
    rig.search();
    rig.connectLight(light);
    rig.prepare();
    return light;
}

TEST(BluetoothSetupWindowTest, ALightIsFoundPreparedAndJoinsTheChosenNetwork)
{
    // Created before the rig, so that lines logged while the window is being built are captured
    // too.
    LogCapture log;
    SetupWindowRig rig;
    BluetoothSetupWindowController& window = rig.window();
    const QUuid light = rig.addLight(rig.lightOptions());

    rig.search();
    ASSERT_EQ(window.state(), SetupState::accessories);
    // Has to stop the test on failure: item(0) returns null for an empty list, and the next line
    // dereferences it.
    ASSERT_EQ(window.pages().accessories->count(), 1);
    EXPECT_EQ(window.pages().accessories->item(0)->text(), QStringLiteral("Vantor Vell Rix"));
    EXPECT_FALSE(window.pages().ok->isEnabled()) << "nothing chosen yet";

    rig.connectLight(light);
    EXPECT_EQ(window.state(), SetupState::connectingAccessory);
    rig.prepare();
    ASSERT_EQ(window.state(), SetupState::wifiConfiguration);
    EXPECT_EQ(window.tabViewIdentifier(), TabViewIdentifier::wifi);
    EXPECT_EQ(networkItems(window),
              (QStringList{QStringLiteral("None"), QString(), QStringLiteral("Guest"), QStringLiteral("Home")}));
    EXPECT_EQ(window.pages().networks->currentText(), QStringLiteral("None")) << "the computer is on no network";
    EXPECT_TRUE(rig.radio().light(light).certificates().errors().isEmpty());

    // Connect is offered once a secured network has a password.
    window.selectNetwork(window.wifiChoice().offeredNetworks().at(1).identifier());
    // Entry 1 of the offered networks, just selected, is Home. That list lacks the popup's first
    // two entries, None and the blank one, so Home is 1 there but 3 in the popup.
    EXPECT_TRUE(window.pages().password->isVisibleTo(&window));
    EXPECT_FALSE(window.pages().ok->isEnabled());
    window.setPassword(SetupWindowRig::password);
    EXPECT_TRUE(window.pages().ok->isEnabled());
    EXPECT_EQ(window.pages().password->echoMode(), QLineEdit::Password);

    window.pages().ok->click();
    EXPECT_EQ(window.state(), SetupState::connectingAccessoryToWifi);
    // An empty string means that none of OK, Cancel and Back can be pressed, so the person can't
    // interrupt the join from the page.
    EXPECT_EQ(enabledButtons(window), QString()) << "the join is waited out";
    rig.advance(3s);
    ASSERT_EQ(window.state(), SetupState::finish);
    EXPECT_EQ(window.connectedDeviceAddress(), QStringLiteral("192.168.1.23"));
    EXPECT_EQ(statusLine(window), QStringLiteral("\"Vantor Vell Rix\" connected to \"Home\" successfully."));
    // The light holds its credential as an optional, and an empty optional never equals a pair.
    // This therefore checks both that a credential arrived and that it names the right network and
    // password.
    EXPECT_EQ(rig.radio().light(light).credential(), std::pair(QStringLiteral("Home"), SetupWindowRig::password));

    window.pages().ok->click();
    rig.settle();
    EXPECT_EQ(rig.endings(), 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(rig.radio().isScanning());
    EXPECT_FALSE(rig.radio().isConnected(light));
    // Checked last, so that the lines cover typing the password, the join and the closing of the
    // window.
    for (const LogCapture::Line& line : log.lines()) {
        EXPECT_FALSE(line.message.contains(SetupWindowRig::password)) << line.message.toStdString();
    }
}

// Each case spoils one trait of the usual light and then takes the same path. Lights that never
// list their networks end on setupFailed. Of those that do, a join that goes wrong ends on failed,
// but a light lacking the behaviour characteristic ends on setupFailed, although it got as far as
// its list.
TEST(BluetoothSetupWindowTest, EveryWayALightFailsEndsOnAPageThatSaysSo)
{
    struct Case {
        const char* label;
        std::function<void(SimulatedSetupLight::Options&)> breakLight;
        // Whether the light gets as far as its network list.
        bool listsNetworks;
        SetupState page;
        // The start of the message.
        QString message;
    };
    const std::vector<Case> cases{
        {"refuses the certificates", [](auto& light) { light.fault = Fault::nakInit; }, false, SetupState::setupFailed,
         QStringLiteral("\"Vantor Vell Rix\" couldn't be prepared for setup.")},
        {"scan fails", [](auto& light) { light.fault = Fault::failingScan; }, false, SetupState::setupFailed,
         QStringLiteral("\"Vantor Vell Rix\" found no Wi-Fi network to join.")},
        {"keeps scanning", [](auto& light) { light.scanningReads = 1000000; }, false, SetupState::setupFailed,
         QStringLiteral("\"Vantor Vell Rix\" stopped responding.")},
        {"wrong password", [](auto& light) { light.fault = Fault::wrongPassword; }, true, SetupState::failed,
         QStringLiteral("\"Vantor Vell Rix\" couldn't connect to \"Home\".")},
        {"credential refused", [](auto& light) { light.refusedWrites = {ShortId::wifiCredential}; }, true,
         SetupState::failed, QStringLiteral("\"Vantor Vell Rix\" couldn't connect to \"Home\".")},
        {"behaviour cannot be written",
         [](auto& light) { std::erase(light.characteristics, ShortId::wifiConnectionBehavior); }, true,
         SetupState::setupFailed, QStringLiteral("\"Vantor Vell Rix\" stopped responding.")},
        {"never says whether it joined", [](auto& light) { light.fault = Fault::silentJoin; }, true, SetupState::failed,
         QStringLiteral("\"Vantor Vell Rix\" couldn't connect to \"Home\".")},
    };
    for (const Case& test : cases) {
        SetupWindowRig rig;
        BluetoothSetupWindowController& window = rig.window();
        SimulatedSetupLight::Options options = rig.lightOptions();
        // The options are spoilt before the light is made from them, and each case starts from a
        // fresh set, so no fault carries over to the next.
        test.breakLight(options);
        const QUuid light = rig.addLight(options);
        rig.search();
        rig.connectLight(light);
        rig.prepare();
        if (test.listsNetworks) {
            // join() needs the Wi-Fi page. A failure here leaves the whole test, so the cases
            // after it don't run.
            ASSERT_EQ(window.state(), SetupState::wifiConfiguration) << test.label;
            rig.join(QStringLiteral("Home"));
        }
        // Whatever the light leaves undone, the window's own bounds end the wait.
        rig.advance(BluetoothSetupFlow::joinTimeout);
        EXPECT_EQ(window.state(), test.page) << test.label;
        // Only the start is compared, because the message may go on with advice to the person.
        EXPECT_TRUE(window.pages().errorMessage->text().startsWith(test.message))
            << test.label << ": " << window.pages().errorMessage->text().toStdString();
        EXPECT_EQ(window.pages().errorButton->text(), QStringLiteral("Try Again")) << test.label;
        // The Try Again button isn't one of the three that enabledButtons() looks at, so OK alone
        // is expected even though both can be pressed.
        EXPECT_EQ(enabledButtons(window), QStringLiteral("OK")) << test.label;

        // Trying again starts afresh, the light no longer connected.
        window.pages().errorButton->click();
        rig.settle();
        EXPECT_EQ(window.state(), SetupState::intro) << test.label;
        EXPECT_FALSE(rig.radio().isConnected(light)) << test.label;
    }
}

TEST(BluetoothSetupWindowTest, ALightThatDropsItsConnectionWhilePreparedEndsTheStep)
{
    SetupWindowRig rig;
    BluetoothSetupWindowController& window = rig.window();
    const QUuid light = rig.addLight(rig.lightOptions());
    rig.search();
    rig.connectLight(light);
    // prepare() hasn't run yet, so the connection is lost while the window is still in
    // connectingAccessory. Only settle() follows: the loss itself must end the step, without any
    // time-out passing.
    rig.radio().disconnectLight(light);
    rig.settle();
    EXPECT_EQ(window.state(), SetupState::setupFailed);
    EXPECT_TRUE(window.pages().errorMessage->text().startsWith(
        QStringLiteral("The Bluetooth connection to \"Vantor Vell Rix\" was lost.")));
}

TEST(BluetoothSetupWindowTest, TheSearchSaysAfterTenSecondsThatNothingWasFoundAndGoesOn)
{
    SetupWindowRig rig;
    BluetoothSetupWindowController& window = rig.window();
    rig.search();
    EXPECT_EQ(window.state(), SetupState::searchingForAccessories);
    EXPECT_EQ(statusLine(window), QStringLiteral("Searching for accessories\u2026"));
    // Together the two advances make exactly ten seconds: at 9.9 s the page must still be
    // searching, and the last 100 ms must turn it.
    rig.advance(9900ms);
    EXPECT_EQ(window.state(), SetupState::searchingForAccessories);
    rig.advance(100ms);
    ASSERT_EQ(window.state(), SetupState::noAccessoriesFound);
    EXPECT_TRUE(window.pages().errorProgress->isVisibleTo(&window)) << "the search goes on";
    EXPECT_TRUE(window.pages().errorMessage->text().startsWith(QStringLiteral("Ensure that your accessory")));

    // A light found at twelve seconds moves the wizard on.
    rig.advance(2s);
    const QUuid light = rig.addLight(rig.lightOptions());
    // The search is already running when this light appears, so it is made to advertise
    // explicitly; no second search() is called.
    rig.radio().advertise(light);
    rig.settle();
    EXPECT_EQ(window.state(), SetupState::accessories);
    EXPECT_EQ(window.pages().accessories->count(), 1);
}

TEST(BluetoothSetupWindowTest, WithoutBluetoothThePageSaysSoAndOffersTheSettings)
{
    // Declared before the rig because the callback holds a reference to it and must not outlive
    // it.
    int settingsOpened = 0;
    SetupWindowRig::Options options;
    options.openBluetoothSettings = [&settingsOpened] { ++settingsOpened; };
    SetupWindowRig rig(options);
    BluetoothSetupWindowController& window = rig.window();
    rig.radio().setState(BluetoothRadio::State::poweredOff);
    rig.search();
    ASSERT_EQ(window.state(), SetupState::bluetoothError);
    EXPECT_EQ(statusLine(window), QStringLiteral("Bluetooth unavailable."));
    EXPECT_TRUE(window.pages().errorMessage->text().startsWith(QStringLiteral("Bluetooth is disabled")));
    // A screen reader reads what the page shows.
    EXPECT_EQ(accessibleName(window.pages().statusLine), QStringLiteral("Bluetooth unavailable."));
    EXPECT_EQ(accessibleName(window.pages().errorMessage), window.pages().errorMessage->text());
    ASSERT_TRUE(window.pages().errorButton->isVisibleTo(&window));
    window.pages().errorButton->click();
    EXPECT_EQ(settingsOpened, 1);

    // Switched on: the search starts, with a fresh time-out.
    rig.radio().setState(BluetoothRadio::State::poweredOn);
    // No search() is called again: the radio's change of state has to start the search by itself.
    rig.settle();
    EXPECT_EQ(window.state(), SetupState::searchingForAccessories);
    rig.advance(9900ms);
    EXPECT_EQ(window.state(), SetupState::searchingForAccessories);

    // Where no settings program is known, the page offers none.
    SetupWindowRig withoutSettings;
    // This rig has default options, without an openBluetoothSettings callback, and that is what
    // makes the button disappear.
    withoutSettings.radio().setState(BluetoothRadio::State::poweredOff);
    withoutSettings.search();
    EXPECT_FALSE(withoutSettings.window().pages().errorButton->isVisibleTo(&withoutSettings.window()));
}

TEST(BluetoothSetupWindowTest, APageChosenByItsRawValueShowsWithoutChangingTheStep)
{
    LogCapture log;
    SetupWindowRig rig;
    BluetoothSetupWindowController& window = rig.window();
    rig.search();
    ASSERT_EQ(window.state(), SetupState::searchingForAccessories);
    // Attached after the search has started, so the change to the progress page isn't counted and
    // the counts below cover only the property writes.
    QSignalSpy changes(&window, &BluetoothSetupWindowController::tabViewIdentifierChanged);

    // A text that names no page, a step's name among them, changes nothing.
    for (const QString& text :
         {QStringLiteral("progressing"), QStringLiteral("searchingForAccessories"), QStringLiteral("Error")}) {
        // setProperty() returns true because the property exists and accepts a string; it says
        // nothing about the value being taken. The refusal shows only in the log and in the
        // unchanged page. Names are matched by case: "Error" is refused here, while "error" works
        // below.
        EXPECT_TRUE(window.setProperty("tabViewIdentifier", text)) << text.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("Unknown tab view identifier: %1").arg(text)), 1) << text.toStdString();
    }
    for (const LogCapture::Line& line : log.lines()) {
        if (line.message.contains(QStringLiteral("Unknown tab view identifier"))) {
            EXPECT_TRUE(line.message.startsWith(QStringLiteral("Unknown")))
                << "no location: " << line.message.toStdString();
            EXPECT_EQ(line.category, LogCategory::UserInterface);
            EXPECT_EQ(line.level, LogLevel::Error);
        }
    }
    EXPECT_EQ(window.tabViewIdentifier(), TabViewIdentifier::progress);
    // The enum's values double as page indexes in the stack, so reordering either one alone breaks
    // this.
    EXPECT_EQ(window.pages().stack->currentIndex(), static_cast<int>(TabViewIdentifier::progress));
    EXPECT_EQ(changes.count(), 0);

    window.setProperty("tabViewIdentifier", QStringLiteral("error"));
    EXPECT_EQ(window.property("tabViewIdentifier").toString(), QStringLiteral("error"));
    EXPECT_EQ(window.pages().stack->currentIndex(), static_cast<int>(TabViewIdentifier::error));
    EXPECT_EQ(window.state(), SetupState::searchingForAccessories);
    EXPECT_EQ(changes.count(), 1);
}

TEST(BluetoothSetupWindowTest, CancelAtAnyStepLeavesNoLightHalfSetUp)
{
    for (const CancelPoint& point : cancelPoints) {
        SCOPED_TRACE(SetupStates::name(point.step).toStdString());
        SetupWindowRig rig;
        BluetoothSetupWindowController& window = rig.window();
        // Shown explicitly, since the check that the window is hidden afterwards would otherwise
        // hold for a window that was never open.
        window.show();
        // The light is null for the first point, which comes before one is offered. For the others
        // it is set to stay in its join, so that the last point is still joining when the window
        // is closed.
        const QUuid light = walkTo(rig, point, rig.lightOptions());
        ASSERT_EQ(window.state(), point.step);
        // The join offers no Cancel: the window's own close stands for it.
        if (window.pages().cancel->isEnabled()) {
            window.pages().cancel->click();
        } else {
            window.close();
        }
        // Letting the whole join time-out pass shows that nothing left running ends the set-up a
        // second time or reconnects the light.
        rig.advance(BluetoothSetupFlow::joinTimeout);
        EXPECT_EQ(rig.endings(), 1);
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(rig.radio().isScanning());
        if (!light.isNull()) {
            EXPECT_FALSE(rig.radio().isConnected(light));
            // Only the walk with five steps reaches the join, so only there may the light hold a
            // credential; after two, three or four steps it must have none.
            EXPECT_EQ(rig.radio().light(light).credential().has_value(), point.stepsTaken > 4);
        }
    }
}

TEST(BluetoothSetupWindowTest, ALightChosenAgainAfterGoingBackKeepsItsNetworks)
{
    SetupWindowRig rig;
    BluetoothSetupWindowController& window = rig.window();
    const QUuid light = preparedLight(rig);
    ASSERT_EQ(window.state(), SetupState::wifiConfiguration);
    window.pages().back->click();
    EXPECT_EQ(window.state(), SetupState::accessories);
    EXPECT_TRUE(rig.radio().isConnected(light));
    window.pages().ok->click();
    // There is no prepare() here: settling alone has to bring the Wi-Fi page back from the list
    // already received over the connection that Back kept open.
    rig.settle();
    EXPECT_EQ(window.state(), SetupState::wifiConfiguration) << "the light reports its list only once";
    rig.join(QStringLiteral("Guest"));
    rig.advance(3s);
    EXPECT_EQ(window.state(), SetupState::finish);
}

// Trying again, or going back to the start, stops the set-up: the same light chosen again is set up from its start
// (connected afresh, prepared within the window's bound, its networks listed anew) instead of being shown the list
// of the stopped set-up while it is still being connected.
TEST(BluetoothSetupWindowTest, ALightChosenAgainAfterTheSetUpStoppedIsSetUpFromItsStart)
{
    const struct {
        const char* way;
        // From the Wi-Fi page of the first set-up, back to the start.
        std::function<void(SetupWindowRig&)> stop;
    } ways[] = {
        {"Try Again",
         [](SetupWindowRig& rig) {
             // The second argument replaces the password join() otherwise uses, so the light turns
             // the join down and the failed page with its Try Again button appears.
             rig.join(QStringLiteral("Home"), QStringLiteral("not the password"));
             rig.advance(3s);
             ASSERT_EQ(rig.window().state(), SetupState::failed);
             rig.window().pages().errorButton->click();
         }},
        {"Back",
         [](SetupWindowRig& rig) {
             rig.window().pages().back->click();
             // The first Back only returns to the list of lights and keeps the connection; it
             // takes the second one to reach the start and stop the set-up.
             ASSERT_EQ(rig.window().state(), SetupState::accessories);
             rig.window().pages().back->click();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        SetupWindowRig rig;
        BluetoothSetupWindowController& window = rig.window();
        const QUuid light = preparedLight(rig);
        ASSERT_EQ(window.state(), SetupState::wifiConfiguration);
        // A fatal assertion inside the lambda leaves only the lambda. This wrapper makes it end
        // the test as well, instead of going on from the wrong page.
        ASSERT_NO_FATAL_FAILURE(way.stop(rig));
        rig.settle();
        ASSERT_EQ(window.state(), SetupState::intro);
        EXPECT_FALSE(rig.radio().isConnected(light));

        rig.search();
        ASSERT_EQ(window.state(), SetupState::accessories);
        rig.connectLight(light);
        EXPECT_EQ(window.state(), SetupState::connectingAccessory);
        // Its certificates checked afresh, its networks are being scanned.
        EXPECT_EQ(statusLine(window), QStringLiteral("Scanning for Wi-Fi networks\u2026"));
        // The popup must be down to None while the light is being prepared; the four entries of
        // the first set-up come back only after prepare().
        EXPECT_EQ(networkItems(window), QStringList{QStringLiteral("None")}) << "the stopped set-up's list";
        rig.prepare();
        ASSERT_EQ(window.state(), SetupState::wifiConfiguration);
        EXPECT_EQ(networkItems(window),
                  (QStringList{QStringLiteral("None"), QString(), QStringLiteral("Guest"), QStringLiteral("Home")}));
        rig.join(QStringLiteral("Guest"));
        rig.advance(3s);
        EXPECT_EQ(window.state(), SetupState::finish);
        EXPECT_EQ(rig.radio().light(light).credential(), std::pair(QStringLiteral("Guest"), SetupWindowRig::password));
    }
}

TEST(BluetoothSetupWindowTest, TheComputersOwnNetworkIsPreselected)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakeNetworkManager networkManager(bus.connect(QStringLiteral("networkmanager")));
    ASSERT_TRUE(networkManager.registered());
    // The computer's active Wi-Fi connection is set up before the window exists, so the first
    // question the window asks already finds Home.
    networkManager.setConnections({{QStringLiteral("802-11-wireless"), QByteArray("Home")}});
    SetupWindowRig::Options options;
    // The window gets its own connection to the private bus, separate from the fake service's, so
    // the test doesn't depend on the machine's real network.
    options.systemBus = bus.connect(QStringLiteral("lumidock"));
    SetupWindowRig rig(options);
    BluetoothSetupWindowController& window = rig.window();
    const QUuid light = rig.addLight(rig.lightOptions());
    rig.search();
    rig.connectLight(light);
    QSignalSpy answered(window.flow().findChild<CurrentWiFiNetwork*>(), &CurrentWiFiNetwork::refreshed);
    // The answer travels over D-Bus, so it is waited for in real time, up to ten seconds. It has
    // to arrive before prepare() brings up the list, or there would be no network to preselect.
    ASSERT_TRUE(answered.wait(10000));
    rig.prepare();
    ASSERT_EQ(window.state(), SetupState::wifiConfiguration);
    EXPECT_EQ(window.pages().networks->currentText(), QStringLiteral("Home"));
    // Not ready until the password is typed.
    EXPECT_FALSE(window.pages().ok->isEnabled());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
