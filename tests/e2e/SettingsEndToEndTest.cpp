// A light's settings window driven as a screen-reader user drives it: opened from the light's row, the light renamed
// through the name field's editable text and Return, and what it does at power on changed with the keyboard and its
// default brightness set, each checked at the simulated light.

#include "foundation/json/JsonCoding.h"
#include "tests/e2e/DesktopEndToEndTest.h"
#include "tests/support/accessibility/AccessibleRole.h"
#include "tests/support/desktop/DesktopInput.h"
#include "tests/support/lightsim/RecordedRequest.h"
#include "tests/support/timing/EventLoopWait.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Until a change made in the window has reached the simulated light.
constexpr auto settingsLightLimit = 10s;
// More than the controls before any one of the window's.
constexpr int settingsTabLimit = 12;

const QString settingsLightName = QStringLiteral("Desk Light");
const QString settingsWindowTitle = QStringLiteral("Vantor Settings");

Json settingsOf(const SimulatedLight& light)
{
    return light.state(LightDocument::Settings);
}

class SettingsEndToEndTest : public DesktopEndToEndTest {
protected:
    void setUpCase() override
    {
        ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Vantor"), settingsLightName));
        // Echo requests answered within a second; the second in a row without a reply makes the light unreachable.
        ASSERT_NO_FATAL_FAILURE(
            startProgram({{QStringLiteral("pingTimeout"), 1.0}, {QStringLiteral("pingTimeoutInARowThreshold"), 2}}));
        ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
        ASSERT_TRUE(
            m_program->waitFor({AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(settingsLightName)}))
            << "no row for the light; the program wrote:\n"
            << m_program->output().toStdString();
    }

    // Puts the keyboard focus on the control; a failure with the reason when it does not go there.
    ::testing::AssertionResult focus(const AccessibleObject& control) const
    {
        if (control.grabFocus() && m_program->waitForFocus({std::nullopt, control.name()})) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the focus did not go to " << control.describe().toStdString();
    }

    // Moves the keyboard focus on with Tab until it is on the control, as a person reaches a control that cannot be
    // given the focus directly (a pop-up offers no focus action to a screen reader).
    ::testing::AssertionResult tabTo(const AccessibleObject& control) const
    {
        for (int press = 0; press < settingsTabLimit; ++press) {
            const std::optional<AccessibleObject> before = m_program->accessibility().focused();
            if (!m_program->input().pressKey(QStringLiteral("Tab"))) {
                break;
            }
            std::optional<AccessibleObject> now;
            const auto moved = [&] {
                now = m_program->accessibility().focused();
                return now && now != before;
            };
            if (!waitUntil(moved, settingsLightLimit)) {
                break;
            }
            if (*now == control) {
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << "Tab did not reach " << control.describe().toStdString();
    }

    // Opens the light's settings window from its row; the window's modal run is not waited for.
    std::optional<AccessibleObject> openSettings() const
    {
        const std::optional<AccessibleObject> settingsButton =
            m_program->waitFor({AccessibleRole::PushButton, QStringLiteral("Settings of %1").arg(settingsLightName)});
        if (!settingsButton || !settingsButton->startAction(QStringLiteral("Press"))) {
            return std::nullopt;
        }
        return m_program->waitFor({std::nullopt, settingsWindowTitle});
    }

    // How a light goes away while its settings window is open: its traffic dropped (no echo reply, no answer over
    // HTTP), and maybe its service gone too, so that the program lets go of the light and finds it again as it is back.
    enum class Away { silent, silentAndUnannounced };

    // The light goes away while its settings window is open: the window says so and Identify waits. A name given
    // meanwhile reaches the light once it is back, the window still open.
    void renameWhileAway(Away away)
    {
        const QString newName = QStringLiteral("Reading Lamp");
        const int number = m_numbers.at(0);
        const std::optional<AccessibleObject> window = openSettings();
        ASSERT_TRUE(window) << "no settings window; the program wrote:\n" << m_program->output().toStdString();
        const std::optional<AccessibleObject> identify =
            m_program->waitFor({AccessibleRole::PushButton, QStringLiteral("Identify")});
        ASSERT_TRUE(identify);
        EXPECT_TRUE(identify->hasState(AccessibleState::Sensitive));
        const AccessibilityClient::Query awayNotice{
            std::nullopt,
            QStringLiteral("This light can\u2019t be reached. Identify, Activate and firmware updates wait "
                           "until it answers again.")};
        const auto sayingAway = [&] {
            const std::optional<AccessibleObject> notice = m_program->find(awayNotice);
            return notice && notice->hasState(AccessibleState::Showing);
        };
        EXPECT_FALSE(sayingAway());

        simulated(0).faults().add(RequestMatch::any(), Fault::silence(), FaultScript::always);
        ASSERT_TRUE(m_network.setAnswersEcho(number, false)) << m_network.errorString().toStdString();
        EXPECT_TRUE(waitUntil(sayingAway, settingsLightLimit)) << "the window does not say that the light is away";
        EXPECT_TRUE(waitUntil([&] { return !identify->hasState(AccessibleState::Sensitive); }, settingsLightLimit))
            << "Identify is offered for a light that is away";
        if (away == Away::silentAndUnannounced) {
            m_network.announcement(number).withdraw();
            const QString removed =
                QStringLiteral("bonjourBrowserDidRemoveService(_:service:) %1").arg(LightNetwork::serviceName(number));
            ASSERT_TRUE(waitUntil([&] { return m_program->process().logText().contains(removed); },
                                  EndToEndTimes::programTimeout))
                << "the program kept the light's service";
        }

        const std::optional<AccessibleObject> nameField = titledControl(*window, QStringLiteral("Name"));
        ASSERT_TRUE(nameField);
        ASSERT_TRUE(focus(*nameField));
        ASSERT_TRUE(nameField->setText(newName));
        ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Return")));

        simulated(0).faults().clear();
        if (away == Away::silentAndUnannounced) {
            m_network.announcement(number).publish();
        }
        ASSERT_TRUE(m_network.setAnswersEcho(number, true)) << m_network.errorString().toStdString();
        EXPECT_TRUE(waitUntil(
            [&] {
                return simulated(0).state(LightDocument::AccessoryInfo).value("displayName", std::string()) ==
                       newName.toStdString();
            },
            EndToEndTimes::programTimeout))
            << "the light kept its info " << simulated(0).state(LightDocument::AccessoryInfo).dump();
        EXPECT_TRUE(m_program->find({std::nullopt, settingsWindowTitle})) << "the window closed";
        EXPECT_TRUE(waitUntil([&] { return !sayingAway() && identify->hasState(AccessibleState::Sensitive); },
                              settingsLightLimit))
            << "the window still says the light is away";
        EXPECT_EQ(nameField->text().value_or(QString()).toStdString(), newName.toStdString());

        ASSERT_TRUE(m_program->closeActiveWindow({std::nullopt, settingsWindowTitle}))
            << m_program->errorString().toStdString();
    }

    ::testing::AssertionResult lightReaches(const std::function<bool()>& condition) const
    {
        if (waitUntil(condition, settingsLightLimit)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the light's settings stayed " << settingsOf(simulated(0)).dump() << " and its info "
               << simulated(0).state(LightDocument::AccessoryInfo).dump();
    }
};

TEST_P(SettingsEndToEndTest, RenamesTheLightAndSetsWhatItDoesAtPowerOn)
{
    const QString newName = QStringLiteral("Reading Lamp");
    simulated(0).clearRequests();

    // The row's settings button opens the window, which runs until it is closed.
    const std::optional<AccessibleObject> window = openSettings();
    ASSERT_TRUE(window) << "no settings window; the program wrote:\n" << m_program->output().toStdString();

    // The name set as a screen reader sets it, then Return: the light takes the name, and Return presses no button
    // (the window's first is Identify).
    const std::optional<AccessibleObject> nameField = titledControl(*window, QStringLiteral("Name"));
    ASSERT_TRUE(nameField);
    EXPECT_EQ(nameField->text().value_or(QString()).toStdString(), settingsLightName.toStdString());
    ASSERT_TRUE(focus(*nameField));
    ASSERT_TRUE(nameField->setText(newName));
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Return")));
    EXPECT_TRUE(lightReaches([&] {
        return simulated(0).state(LightDocument::AccessoryInfo).value("displayName", std::string()) ==
               newName.toStdString();
    }));

    // The second choice at power on, taken with the keyboard, starts the light with the defaults, which then show.
    const std::optional<AccessibleObject> powerOn = titledControl(*window, QStringLiteral("At Power On"));
    ASSERT_TRUE(powerOn) << "nothing is labelled \"At Power On\"";
    ASSERT_TRUE(tabTo(*powerOn));
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Down")));
    EXPECT_TRUE(lightReaches([this] { return settingsOf(simulated(0)).value("powerOnBehavior", 0) == 2; }));

    const std::optional<AccessibleObject> brightness =
        m_program->waitFor({AccessibleRole::Slider, QStringLiteral("Default brightness")});
    ASSERT_TRUE(brightness);
    ASSERT_TRUE(brightness->setValue(0.65));
    EXPECT_TRUE(lightReaches([this] { return settingsOf(simulated(0)).value("powerOnBrightness", 0) == 65; }));
    // Each edit went to the light as the whole of its settings: the choice first, then the brightness with it.
    const QList<RecordedRequest> puts = simulated(0).requestsTo("PUT", QStringLiteral("/velbrin/lights/settings"));
    ASSERT_GE(puts.size(), 2);
    const std::optional<Json> first = JsonCoding::parse(puts.first().body);
    const std::optional<Json> last = JsonCoding::parse(puts.last().body);
    ASSERT_TRUE(first && first->is_object() && last && last->is_object());
    EXPECT_EQ(first->value("powerOnBehavior", 0), 2) << first->dump();
    EXPECT_EQ(last->value("powerOnBehavior", 0), 2) << last->dump();
    EXPECT_EQ(last->value("powerOnBrightness", 0), 65) << last->dump();

    // The first choice, back with the focus still on the pop-up, starts the light as it was.
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Up")));
    EXPECT_TRUE(lightReaches([this] { return settingsOf(simulated(0)).value("powerOnBehavior", 0) == 1; }));

    ASSERT_TRUE(m_program->closeActiveWindow({std::nullopt, settingsWindowTitle}))
        << m_program->errorString().toStdString();
    EXPECT_TRUE(simulated(0).requestsTo("POST", QStringLiteral("/velbrin/identify")).isEmpty());
    // The row has taken the new name.
    ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
    EXPECT_TRUE(m_program->waitFor({AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(newName)}));
}

TEST_P(SettingsEndToEndTest, ANameGivenWhileTheLightIsAwayReachesItOnItsReturn)
{
    renameWhileAway(Away::silent);
}

TEST_P(SettingsEndToEndTest, ANameGivenWhileTheLightsServiceIsGoneReachesItOnItsReturn)
{
    renameWhileAway(Away::silentAndUnannounced);
}

INSTANTIATE_TEST_SUITE_P(Desktops, SettingsEndToEndTest, ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
