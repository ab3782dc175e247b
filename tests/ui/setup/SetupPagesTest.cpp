/*
 * Feeds hand-built SetupSnapshot values to SetupStates, SetupButtons, SetupErrorContent and
 * SetupProgressText and checks the page, buttons, close keys and texts that come back. No window
 * is made: a snapshot goes in and a plain value comes out. The broad tests loop over
 * everySnapshot(), so a rule is checked for states crossed with failures and Bluetooth reasons.
 * The narrower ones build one snapshot and change it field by field, so what an earlier step set
 * is still there in the next.
 */
#include "ui/setup/SetupButtons.h"
#include "ui/setup/SetupErrorContent.h"
#include "ui/setup/SetupProgressText.h"
#include "ui/setup/SetupState.h"

#include "tests/support/QStringPrinting.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The compiler does not notice a state left out of this list. A state added to SetupState has to
// be added here too, or the loops below pass without having tried it.
const std::vector<SetupState> allStates{
    SetupState::intro,
    SetupState::wifiPairing,
    SetupState::bluetoothError,
    SetupState::searchingForAccessories,
    SetupState::noAccessoriesFound,
    SetupState::accessories,
    SetupState::connectingAccessory,
    SetupState::wifiConfiguration,
    SetupState::connectingAccessoryToWifi,
    SetupState::finish,
    SetupState::failed,
    SetupState::setupFailed,
};

// Also gives the number of messages expected in EachFailureHasAMessageOfItsOwn, so an entry listed
// twice would make that test fail.
const std::vector<SetupFailure> allFailures{SetupFailure::certificates, SetupFailure::wifiScan,
                                            SetupFailure::lostConnection, SetupFailure::noAnswer};

// Paired with each state in allStates, not just bluetoothError, so the button rules are also tried
// where a reason is set on some other page.
const std::vector<BluetoothAccessState> allAccessStates{
    BluetoothAccessState::denied,    BluetoothAccessState::restricted,  BluetoothAccessState::notDetermined,
    BluetoothAccessState::resetting, BluetoothAccessState::unsupported, BluetoothAccessState::poweredOff,
};

// Every snapshot a step can be shown with that matters for what the user can do: each failure, each reason
// Bluetooth is unusable, with and without the settings to open, with and without names.
std::vector<SetupSnapshot> everySnapshot()
{
    // Each state and canOpen pair gives 1 bare snapshot, 4 with a failure and 6 with a Bluetooth
    // reason, so 12 states x 2 x 11 makes 264.
    std::vector<SetupSnapshot> snapshots;
    for (const SetupState state : allStates) {
        for (const bool canOpen : {false, true}) {
            // Made anew for each pair, so the last Bluetooth reason of one round does not leak
            // into the bare snapshot of the next.
            SetupSnapshot snapshot;
            snapshot.state = state;
            snapshot.canOpenBluetoothSettings = canOpen;
            snapshots.push_back(snapshot);
            for (const SetupFailure failure : allFailures) {
                snapshot.failure = failure;
                snapshots.push_back(snapshot);
            }
            // Failures and Bluetooth reasons are varied one at a time. Without the reset, the six
            // snapshots that follow would all still carry noAnswer, the last failure of the loop
            // above.
            snapshot.failure.reset();
            for (const BluetoothAccessState access : allAccessStates) {
                snapshot.bluetoothAccessState = access;
                snapshots.push_back(snapshot);
            }
        }
    }
    return snapshots;
}

// Goes by the action alone. A title proves nothing, since Cancel keeps its title on pages where
// its action is none.
bool leadsOn(const SetupButton& button)
{
    return button.action != SetupAction::none;
}

TEST(SetupPagesTest, EachStepHasItsPageAndEachPageItsRawValue)
{
    // A set, so states that share a page count once: the twelve states have to come down to seven
    // pages.
    std::set<TabViewIdentifier> shown;
    for (const SetupState state : allStates) {
        const TabViewIdentifier tab = SetupStates::tab(state);
        shown.insert(tab);
        // A round trip from page to raw value and back. Two pages with the same raw value would
        // fail here, because the text could lead back to only one of them.
        EXPECT_EQ(SetupStates::tabViewIdentifier(SetupStates::rawValue(tab)), tab)
            << SetupStates::name(state).toStdString();
    }
    EXPECT_EQ(shown.size(), 7u);
    EXPECT_EQ(SetupStates::tab(SetupState::setupFailed), TabViewIdentifier::error);
    EXPECT_EQ(SetupStates::tab(SetupState::connectingAccessoryToWifi), TabViewIdentifier::progress);
    // The match has to be exact: a capital, a trailing space or a line break is not tidied away,
    // and such text, like empty text, gives no page at all.
    for (const char* text : {"", "Error", "error ", "progress\n", "tab"}) {
        EXPECT_EQ(SetupStates::tabViewIdentifier(QString::fromLatin1(text)), std::nullopt) << text;
    }
}

// The window never waits with nothing to press: only the Wi-Fi join, which the window bounds itself, may.
TEST(SetupPagesTest, EveryStepButTheWiFiJoinOffersAWayOn)
{
    for (const SetupSnapshot& snapshot : everySnapshot()) {
        // The button of the error content counts only for states shown on the error page. Content
        // can be asked for with any snapshot, and a button it returns for a state on another page
        // must not pass as a way on.
        const bool errorPageLeadsOn = SetupStates::tab(snapshot.state) == TabViewIdentifier::error &&
                                      leadsOn(SetupErrorContent::of(snapshot).button);
        const bool canGoOn = leadsOn(SetupButtons::ok(snapshot)) || leadsOn(SetupButtons::cancel(snapshot)) ||
                             leadsOn(SetupButtons::back(snapshot)) || errorPageLeadsOn;
        // Compared for equality, so it holds in both directions: a state without a way on fails,
        // and so does a Wi-Fi join that offers one.
        EXPECT_EQ(canGoOn, snapshot.state != SetupState::connectingAccessoryToWifi)
            << SetupStates::name(snapshot.state).toStdString();
    }
}

// Cancel leaves the wizard on every page where nothing is under way, the page that explains pairing over Wi-Fi
// included; the pages that end the set-up offer OK for it, and the Wi-Fi join is waited out.
TEST(SetupPagesTest, CancelEndsTheWizardWhereverItStillRuns)
{
    const std::set<SetupState> withoutCancel{SetupState::connectingAccessoryToWifi, SetupState::finish,
                                             SetupState::failed, SetupState::setupFailed};
    for (const SetupSnapshot& snapshot : everySnapshot()) {
        const SetupButton cancel = SetupButtons::cancel(snapshot);
        // The title stays the same whether or not the button does anything; the action tells the
        // two apart.
        EXPECT_EQ(cancel.title, QStringLiteral("Cancel"));
        EXPECT_EQ(cancel.action, withoutCancel.contains(snapshot.state) ? SetupAction::none : SetupAction::closeWindow)
            << SetupStates::name(snapshot.state).toStdString();
    }
}

// Escape and Ctrl+W leave as Cancel does, and close the last pages as OK does; the Wi-Fi join, which no button may
// break off, they leave alone.
TEST(SetupPagesTest, TheCloseKeysLeaveWhereAButtonClosesTheWindow)
{
    for (const SetupSnapshot& snapshot : everySnapshot()) {
        // Not simply the action of Cancel: on finish, failed and setupFailed Cancel has none, yet
        // the keys still close the window.
        EXPECT_EQ(SetupButtons::closeKeys(snapshot), snapshot.state == SetupState::connectingAccessoryToWifi
                                                         ? SetupAction::none
                                                         : SetupAction::closeWindow)
            << SetupStates::name(snapshot.state).toStdString();
    }
}

// Each failure says what happened and what to do in words of its own, with the failure image and a way back.
TEST(SetupPagesTest, EachFailureHasAMessageOfItsOwn)
{
    // Equal texts fall together in the set, so two failures sharing a message leave it too small
    // for the size check at the end.
    std::set<QString> messages;
    SetupSnapshot snapshot;
    snapshot.state = SetupState::setupFailed;
    for (const SetupFailure failure : allFailures) {
        snapshot.failure = failure;
        const SetupErrorContent content = SetupErrorContent::of(snapshot);
        // Has to be an ASSERT, because the next lines dereference the message and must not run
        // when there is none.
        ASSERT_TRUE(content.message);
        // The blank line parts what happened from what to do. The wording itself is left free.
        EXPECT_TRUE(content.message->contains(QStringLiteral("\n\n"))) << content.message->toStdString();
        messages.insert(*content.message);
        EXPECT_EQ(content.icon, QStringLiteral("failure_icon"));
        EXPECT_EQ(content.button.action, SetupAction::goToPreviousTab);
        EXPECT_EQ(SetupProgressText::progressLabelText(snapshot), QStringLiteral("Setup failed."));
    }
    // The failure is still noAnswer from the last round of the loop. The failed state must
    // nevertheless give a text that differs from the one for noAnswer, which makes 4 + 1 = 5
    // messages.
    snapshot.state = SetupState::failed;
    messages.insert(SetupErrorContent::of(snapshot).message.value_or(QString()));
    EXPECT_EQ(messages.size(), allFailures.size() + 1);
}

TEST(SetupPagesTest, BluetoothErrorSaysWhyAndOffersTheSettingsOnlyWhenTheyOpen)
{
    struct Case {
        BluetoothAccessState access;
        bool canOpen;
        const char* status;
        SetupAction action;
    };
    // Denied access has a status of its own, while poweredOff and unsupported share one. The last
    // row has no settings to open, so its button has neither title nor action.
    const std::vector<Case> cases{
        {BluetoothAccessState::denied, true, "Bluetooth Access Required.", SetupAction::openBluetoothSettings},
        {BluetoothAccessState::poweredOff, true, "Bluetooth unavailable.", SetupAction::openBluetoothSettings},
        {BluetoothAccessState::unsupported, false, "Bluetooth unavailable.", SetupAction::none},
    };
    for (const Case& test : cases) {
        SetupSnapshot snapshot;
        snapshot.state = SetupState::bluetoothError;
        snapshot.bluetoothAccessState = test.access;
        snapshot.canOpenBluetoothSettings = test.canOpen;
        const SetupErrorContent content = SetupErrorContent::of(snapshot);
        EXPECT_EQ(SetupProgressText::progressLabelText(snapshot), QString::fromLatin1(test.status));
        EXPECT_EQ(content.button.action, test.action) << test.status;
        EXPECT_EQ(content.button.title.isEmpty(), !test.canOpen);
        EXPECT_EQ(content.helpArticle, VelbrinLinkHelper::bluetoothUnavailable);
        // Holds for the unsupported row too, where the button on the page does nothing and Cancel
        // is the way out.
        EXPECT_TRUE(leadsOn(SetupButtons::cancel(snapshot)));
    }
}

// A light's name and a network's SSID come from the light: whatever they hold, they show as they stand, and never
// fill in the text around them or each other.
TEST(SetupPagesTest, NamesFromTheLightShowAsTheyStand)
{
    // The names hold place markers on purpose. If "%1 for %2" were filled by chained QString::arg
    // calls, the first would put in "Lamp %2 %1" and the second would replace the %1 inside that
    // name with the SSID, leaving the real %2 unfilled.
    const QString name = QStringLiteral("Lamp %2 %1");
    const QString ssid = QStringLiteral("50% \"%1\"");
    SetupSnapshot snapshot;
    snapshot.deviceName = name;
    snapshot.ssid = ssid;
    // Both flags are needed to get past the earlier stages; without them connectingAccessory shows
    // the preparing or scanning text, which has no name in it.
    snapshot.certificatesUploaded = true;
    snapshot.hasNetworks = true;
    struct Case {
        SetupState state;
        bool wifiConnectionEstablished;
        QString expected;
    };
    // The two connectingAccessoryToWifi rows differ only in wifiConnectionEstablished, which turns
    // "Configuring" into "Waiting for". The quotes inside the SSID stay unescaped within those of
    // the sentence.
    const std::vector<Case> cases{
        {SetupState::connectingAccessory, false, QStringLiteral("Connecting to Lamp %2 %1\u2026")},
        {SetupState::wifiConfiguration, false,
         QStringLiteral("Select the Wi-Fi network you want \"Lamp %2 %1\" to join.")},
        {SetupState::connectingAccessoryToWifi, false,
         QStringLiteral("Configuring Lamp %2 %1 for \"50% \"%1\"\"\u2026")},
        {SetupState::connectingAccessoryToWifi, true,
         QStringLiteral("Waiting for Lamp %2 %1 to appear on \"50% \"%1\"\"\u2026")},
        {SetupState::finish, false, QStringLiteral("\"Lamp %2 %1\" connected to \"50% \"%1\"\" successfully.")},
    };
    for (const Case& test : cases) {
        snapshot.state = test.state;
        snapshot.wifiConnectionEstablished = test.wifiConnectionEstablished;
        EXPECT_EQ(SetupProgressText::progressLabelText(snapshot), test.expected);
    }
    snapshot.state = SetupState::failed;
    const QString failed = SetupErrorContent::of(snapshot).message.value_or(QString());
    // Only the opening sentence is pinned, as it is the one that holds both names; the advice
    // after it may change.
    EXPECT_TRUE(failed.startsWith(QStringLiteral("\"Lamp %2 %1\" couldn't connect to \"50% \"%1\"\".")))
        << failed.toStdString();
    snapshot.state = SetupState::setupFailed;
    snapshot.failure = SetupFailure::lostConnection;
    EXPECT_TRUE(SetupErrorContent::of(snapshot).message.value_or(QString()).contains(name));
}

TEST(SetupPagesTest, ProgressShowsEachStageOfPreparingTheLight)
{
    // The flags add up from step to step: neither set means preparing, certificates alone mean
    // scanning, and both mean connecting. No device name is set, so the last text says
    // "accessory".
    SetupSnapshot snapshot;
    snapshot.state = SetupState::connectingAccessory;
    EXPECT_EQ(SetupProgressText::progressLabelText(snapshot), QStringLiteral("Preparing for setup\u2026"));
    snapshot.certificatesUploaded = true;
    EXPECT_EQ(SetupProgressText::progressLabelText(snapshot), QStringLiteral("Scanning for Wi-Fi networks\u2026"));
    snapshot.hasNetworks = true;
    EXPECT_EQ(SetupProgressText::progressLabelText(snapshot), QStringLiteral("Connecting to accessory\u2026"));
    // While nothing is found the search goes on, and the page says so.
    snapshot.state = SetupState::noAccessoriesFound;
    EXPECT_FALSE(SetupErrorContent::of(snapshot).progressHidden);
    EXPECT_EQ(SetupErrorContent::of(snapshot).icon, QStringLiteral("icon_bluetooth"));
}

TEST(SetupPagesTest, ConnectIsEnabledOnlyWithAChoice)
{
    SetupSnapshot snapshot;
    snapshot.state = SetupState::accessories;
    EXPECT_EQ(SetupButtons::ok(snapshot).action, SetupAction::none);
    snapshot.hasSelectedDevice = true;
    EXPECT_EQ(SetupButtons::ok(snapshot).action, SetupAction::setupSelectedDevice);
    snapshot.state = SetupState::wifiConfiguration;
    // hasSelectedDevice is still true from the step before. A chosen light does not enable the
    // button on the Wi-Fi page; that takes canConnectWithWiFi.
    EXPECT_EQ(SetupButtons::ok(snapshot).action, SetupAction::none);
    snapshot.canConnectWithWiFi = true;
    EXPECT_EQ(SetupButtons::ok(snapshot),
              (SetupButton{QStringLiteral("Connect"), SetupAction::connectSelectedDeviceWithWiFi}));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
