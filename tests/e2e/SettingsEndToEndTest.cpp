// A light's settings window driven as a screen-reader user drives it: opened from the light's row, and the light
// renamed through the name field's editable text and Return, checked at the simulated light and in the row.

#include "tests/e2e/DesktopEndToEndTest.h"
#include "tests/support/desktop/DesktopInput.h"
#include "tests/support/timing/EventLoopWait.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Until a change made in the window has reached the simulated light.
constexpr auto settingsLightLimit = 10s;

const QString settingsLightName = QStringLiteral("Desk Light");
const QString settingsWindowTitle = QStringLiteral("Vantor Settings");

Json settingsOf(const SimulatedLight& light)
{
    return light.state(LightDocument::Settings);
}

class SettingsEndToEndTest : public DesktopEndToEndTest {
protected:
    void SetUp() override
    {
        DesktopEndToEndTest::SetUp();
        if (!isReady()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Vantor"), settingsLightName));
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
        ASSERT_TRUE(
            m_program->waitFor({AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(settingsLightName)}))
            << "no row for the light; the program wrote:\n"
            << m_program->output().toStdString();
    }

    // The control a title names in the window (the title's label has the name too, but takes no focus).
    static std::optional<AccessibleObject> titledControl(const AccessibleObject& window, const QString& title)
    {
        for (const AccessibleObject& object : AccessibilityClient::findAll(window, {std::nullopt, title})) {
            if (object.hasState(AccessibleState::Focusable)) {
                return object;
            }
        }
        return std::nullopt;
    }

    // Puts the keyboard focus on the control; a failure with the reason when it does not go there.
    ::testing::AssertionResult focus(const AccessibleObject& control) const
    {
        if (control.grabFocus() && m_program->waitForFocus({std::nullopt, control.name()})) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the focus did not go to " << control.describe().toStdString();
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

TEST_P(SettingsEndToEndTest, RenamesTheLightThroughItsNameField)
{
    const QString newName = QStringLiteral("Reading Lamp");
    simulated(0).clearRequests();

    // The row's settings button opens the window, which runs until it is closed: its action is not waited for.
    const std::optional<AccessibleObject> settingsButton =
        m_program->waitFor({AccessibleRole::PushButton, QStringLiteral("Settings of %1").arg(settingsLightName)});
    ASSERT_TRUE(settingsButton);
    ASSERT_TRUE(settingsButton->startAction(QStringLiteral("Press")));
    const std::optional<AccessibleObject> window = m_program->waitFor({std::nullopt, settingsWindowTitle});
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

    ASSERT_TRUE(m_program->closeActiveWindow({std::nullopt, settingsWindowTitle}))
        << m_program->errorString().toStdString();
    EXPECT_TRUE(simulated(0).requestsTo("POST", QStringLiteral("/velbrin/identify")).isEmpty());
    // The row has taken the new name.
    ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
    EXPECT_TRUE(m_program->waitFor({AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(newName)}));
}

INSTANTIATE_TEST_SUITE_P(Desktops, SettingsEndToEndTest, ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
