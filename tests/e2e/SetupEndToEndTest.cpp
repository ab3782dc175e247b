// Adding a light, driven as a screen-reader user drives it: "Add Accessory…" from the status item's menu, the way over
// Bluetooth chosen, and, as the test's desktop has no Bluetooth adapter, the page that says Bluetooth is unavailable,
// read through its status line, and the window closed from there.

#include "tests/e2e/DesktopEndToEndTest.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString setupWindowTitle = QStringLiteral("Add Accessory");

class SetupEndToEndTest : public DesktopEndToEndTest {};

TEST_P(SetupEndToEndTest, WithoutAnAdapterTheWindowSaysBluetoothIsUnavailable)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::optional<AccessibleObject> window =
        m_program->openFromStatusMenu(QStringLiteral("Add Accessory\u2026"), setupWindowTitle);
    ASSERT_TRUE(window) << m_program->errorString().toStdString();

    const std::optional<AccessibleObject> bluetooth =
        AccessibilityClient::findBelow(*window, {AccessibleRole::PushButton, QStringLiteral("Bluetooth")});
    ASSERT_TRUE(bluetooth) << window->describe().toStdString();
    ASSERT_TRUE(bluetooth->doAction(QStringLiteral("Press")));
    // The status line is read as the text it shows.
    EXPECT_TRUE(m_program->waitFor({std::nullopt, QStringLiteral("Bluetooth unavailable.")}))
        << "the program wrote:\n"
        << m_program->output().toStdString();

    const std::optional<AccessibleObject> cancel =
        AccessibilityClient::findBelow(*window, {AccessibleRole::PushButton, QStringLiteral("Cancel")});
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(cancel->hasState(AccessibleState::Sensitive));
    ASSERT_TRUE(cancel->doAction(QStringLiteral("Press")));
    EXPECT_TRUE(m_program->waitUntilGone({AccessibleRole::Frame, setupWindowTitle}));
}

INSTANTIATE_TEST_SUITE_P(Desktops, SetupEndToEndTest, ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
