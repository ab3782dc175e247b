#include "devices/light/LightDevice.h"
#include "tests/support/RigFixture.h"
#include "tests/support/interfacerig/SettingsWindowRig.h"
#include "tests/support/setuplight/SetupWindowRig.h"
#include "tests/support/ui/ConfiguredHelpLinks.h"
#include "ui/bluetooth/BluetoothSetupButton.h"
#include "ui/preferences/PreferencesViewController.h"
#include "ui/setup/SetupPages.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;
using Row = GeneralSettingsRow;

// Every help button of the program's windows, shown as a person comes upon it, with the article it opens. The
// buttons are taken from windows made afresh under the configured address.
class HelpButtonsTest : public RigFixture<SettingsWindowRig> {
protected:
    struct HelpButton {
        const char* where;
        VelbrinLinkHelper article;
        // The button, on the page that offers it; it opens its article through the recorders below.
        std::function<QAbstractButton*()> show;
    };

    void SetUp() override
    {
        RigFixture<SettingsWindowRig>::SetUp();
        // A light whose power supply limits it and whose remote is connected: both help buttons of its settings.
        m_light = m_rig.lights().bringUpLights({"Vantor Tavo"}).first();
        SettingsWindowRig::connectRemote(*m_rig.lights().simulations().first());
        m_rig.showSettings(*m_light);
        ASSERT_TRUE(m_rig.lights().advanceUntil([this] { return m_light->isRemoteConnected(); }));
    }

    void TearDown() override
    {
        m_setupRig.reset();
        m_pane.reset();
        RigFixture<SettingsWindowRig>::TearDown();
    }

    std::vector<HelpButton> helpButtons()
    {
        return {
            {"the power supply's limit", VelbrinLinkHelper::usbMaxBrightnessHelp,
             [this]() -> QAbstractButton* { return m_rig.showGeneralTab(*m_light).widgets().maxBrightnessHelpButton; }},
            {"the remote's Auto mode", VelbrinLinkHelper::remoteAutoBrightnessHelp,
             [this]() -> QAbstractButton* {
                 const GeneralSettingsWidgets& w = m_rig.showGeneralTab(*m_light).widgets();
                 // The row holds the button alone: it goes with it.
                 return w.row(Row::remotePairedButton)->isHidden() ? nullptr : w.autoBrightnessHelpButton;
             }},
            {"switching the lights off", VelbrinLinkHelper::autoSwitchOffAccessoriesHelp,
             [this]() -> QAbstractButton* {
                 m_pane = std::make_unique<PreferencesViewController>(
                     PreferencesServices{m_rig.interfaceServices(m_rig.alerts()), nullptr, nullptr, {}, {}});
                 m_pane->show();
                 return m_pane->switchOffHelpButton();
             }},
            {"pairing via Wi-Fi", VelbrinLinkHelper::noDeviceFound,
             [this]() -> QAbstractButton* {
                 BluetoothSetupWindowController& window = showSetupWindow();
                 window.pages().wifiWay->click();
                 return window.pages().wifiPairingHelp;
             }},
            {"Bluetooth unavailable", VelbrinLinkHelper::bluetoothUnavailable,
             [this]() -> QAbstractButton* {
                 BluetoothSetupWindowController& window = showSetupWindow();
                 m_setupRig->radio().setState(BluetoothRadio::State::poweredOff);
                 m_setupRig->search();
                 EXPECT_EQ(window.state(), SetupState::bluetoothError);
                 return window.pages().errorHelp;
             }},
            {"no light found", VelbrinLinkHelper::noBluetoothDeviceFound,
             [this]() -> QAbstractButton* {
                 BluetoothSetupWindowController& window = showSetupWindow();
                 m_setupRig->search();
                 m_setupRig->advance(BluetoothSetupFlow::searchTimeout);
                 EXPECT_EQ(window.state(), SetupState::noAccessoriesFound);
                 return window.pages().errorHelp;
             }},
        };
    }

    // The set-up window under the address the settings windows have; its own help links record what it opens.
    BluetoothSetupWindowController& showSetupWindow()
    {
        SetupWindowRig::Options options;
        options.helpLinkBase = m_address;
        m_setupRig = std::make_unique<SetupWindowRig>(std::move(options));
        m_setupRig->window().show();
        return m_setupRig->window();
    }

    // The article the last opening reached, whichever window opened it.
    std::optional<VelbrinLinkHelper> lastOpened() const
    {
        if (m_setupRig && !m_setupRig->helpLinks().opened().isEmpty()) {
            return m_setupRig->helpLinks().lastOpened();
        }
        return m_rig.helpLinks().lastOpened();
    }

    LightDevice* m_light = nullptr;
    const char* m_address = nullptr;
    std::unique_ptr<PreferencesViewController> m_pane;
    std::unique_ptr<SetupWindowRig> m_setupRig;
};

// No help button does nothing: without an address, and with one under which no article opens, none shows; under a
// usable one each shows and opens its article.
TEST_F(HelpButtonsTest, ShowOnlyWhileTheirArticleOpens)
{
    for (const ConfiguredHelpLinks::Address& address : ConfiguredHelpLinks::addresses) {
        m_address = address.base;
        m_rig.helpLinks().configure(address.base);
        for (const HelpButton& help : helpButtons()) {
            SCOPED_TRACE(std::string(help.where) + " under " + (address.base ? address.base : "no address"));
            m_rig.helpLinks().clearOpened();
            m_setupRig.reset();
            QAbstractButton* button = help.show();
            const bool shown = button != nullptr && button->isVisibleTo(button->window());
            EXPECT_EQ(shown, address.opens);
            if (shown) {
                button->click();
                EXPECT_EQ(lastOpened(), help.article);
            }
        }
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
