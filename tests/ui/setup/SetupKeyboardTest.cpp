// The set-up window with the keyboard alone: where the focus is on each page a person reaches, Tab and Shift+Tab
// through every control of it, and the keys that close the window.

#include "tests/support/setuplight/SetupWindowRig.h"
#include "tests/support/ui/CloseKeys.h"
#include "tests/support/ui/FocusWalk.h"
#include "tests/support/ui/WidgetInput.h"
#include "ui/bluetooth/BluetoothSetupButton.h"
#include "ui/setup/BluetoothSetupWindowController.h"
#include "ui/setup/SetupPages.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(SetupKeyboardTest, EveryPageKeepsTheFocusAndTabWalksRoundIt)
{
    struct Case {
        const char* page;
        std::function<void(SetupWindowRig&, const QUuid&)> reach;
        SetupState state;
    };
    const std::vector<Case> cases{
        {"intro", [](SetupWindowRig&, const QUuid&) {}, SetupState::intro},
        {"Wi-Fi pairing", [](SetupWindowRig& rig, const QUuid&) { rig.window().pages().wifiWay->click(); },
         SetupState::wifiPairing},
        {"accessories", [](SetupWindowRig& rig, const QUuid&) { rig.search(); }, SetupState::accessories},
        {"Wi-Fi",
         [](SetupWindowRig& rig, const QUuid& light) {
             rig.search();
             rig.connectLight(light);
             rig.prepare();
         },
         SetupState::wifiConfiguration},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.page);
        SetupWindowRig rig;
        BluetoothSetupWindowController& window = rig.window();
        const QUuid light = rig.addLight(rig.lightOptions());
        ASSERT_TRUE(WidgetInput::showActive(window));
        // The first page starts on the way a person most likely takes.
        EXPECT_EQ(window.focusWidget(), window.pages().bluetoothWay)
            << FocusWalk::describe(window.focusWidget()).toStdString();
        test.reach(rig, light);
        ASSERT_EQ(window.state(), test.state);
        QWidget* focus = window.focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(FocusWalk::tabStops(window).contains(focus)) << FocusWalk::describe(focus).toStdString();
        const std::optional<QString> fault = FocusWalk::roundTripFault(window);
        EXPECT_FALSE(fault) << fault.value_or(QString()).toStdString();
    }
}

// Escape and Ctrl+W do what Cancel does: the search ends with them. While the light joins the network Cancel is
// disabled, and so are the keys: the set-up goes on to its end, whose page they close as OK does.
TEST(SetupKeyboardTest, EscapeAndCtrlWFollowCancel)
{
    for (const CloseKey& key : closeKeys) {
        for (const bool joining : {false, true}) {
            SCOPED_TRACE(::testing::Message() << key.name << (joining ? " while joining" : " while searching"));
            SetupWindowRig rig;
            BluetoothSetupWindowController& window = rig.window();
            ASSERT_TRUE(WidgetInput::showActive(window));
            const auto press = [&] {
                QTest::keyClick(window.focusWidget() != nullptr ? window.focusWidget() : &window, key.key,
                                key.modifiers);
                rig.settle();
            };
            if (!joining) {
                rig.search();
                ASSERT_EQ(window.state(), SetupState::searchingForAccessories);
            } else {
                const QUuid light = rig.addLight(rig.lightOptions());
                rig.search();
                rig.connectLight(light);
                rig.prepare();
                rig.join(QStringLiteral("Home"));
                ASSERT_EQ(window.state(), SetupState::connectingAccessoryToWifi);
                press();
                EXPECT_EQ(rig.endings(), 0);
                EXPECT_TRUE(window.isVisible());
                EXPECT_EQ(window.state(), SetupState::connectingAccessoryToWifi);
                rig.advance(std::chrono::seconds(3));
                ASSERT_EQ(window.state(), SetupState::finish);
                EXPECT_EQ(rig.radio().light(light).credential(),
                          std::pair(QStringLiteral("Home"), SetupWindowRig::password));
            }
            press();
            EXPECT_EQ(rig.endings(), 1);
            EXPECT_FALSE(window.isVisible());
            EXPECT_FALSE(rig.radio().isScanning());
        }
    }
}

TEST(SetupKeyboardTest, TheTwoWaysAreTilesOfOneWidth)
{
    SetupWindowRig rig;
    BluetoothSetupWindowController& window = rig.window();
    ASSERT_TRUE(WidgetInput::showActive(window));
    const SetupPages& pages = window.pages();
    EXPECT_EQ(pages.bluetoothWay->width(), pages.wifiWay->width());
    // Neither is squeezed below what its texts need.
    for (const BluetoothSetupButton* way : {pages.bluetoothWay, pages.wifiWay}) {
        EXPECT_GE(way->width(), way->sizeHint().width()) << way->text().toStdString();
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
