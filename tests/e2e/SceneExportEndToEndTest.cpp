// The scene export of the status item's menu, driven as a screen-reader user drives it: with only a key light in
// the network there are no scenes to save, and the program says so in an alert that OK closes.

#include "tests/e2e/DesktopEndToEndTest.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString noScenesMessage = QStringLiteral("No Scenes Found for Saving.");

class SceneExportEndToEndTest : public DesktopEndToEndTest {};

TEST_P(SceneExportEndToEndTest, WithOnlyAKeyLightThereAreNoScenesToSave)
{
    const QString name = QStringLiteral("Desk Lamp");
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Vantor"), name));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    // The light is listed before the export looks for scenes among the lights.
    ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
    ASSERT_TRUE(m_program->waitFor({AccessibleRole::CheckBox, QStringLiteral("Power of %1").arg(name)}))
        << m_program->output().toStdString();

    ASSERT_TRUE(m_program->openStatusMenu()) << m_program->errorString().toStdString();
    ASSERT_TRUE(m_program->chooseMenuItem(QStringLiteral("Export Scenes\u2026")))
        << m_program->errorString().toStdString();
    ASSERT_TRUE(m_program->waitFor({std::nullopt, noScenesMessage})) << "the program wrote:\n"
                                                                     << m_program->output().toStdString();
    const std::optional<AccessibleObject> ok = m_program->waitFor({AccessibleRole::PushButton, QStringLiteral("OK")});
    ASSERT_TRUE(ok);
    ASSERT_TRUE(ok->doAction(QStringLiteral("Press")));
    EXPECT_TRUE(m_program->waitUntilGone({std::nullopt, noScenesMessage}));
}

INSTANTIATE_TEST_SUITE_P(Desktops, SceneExportEndToEndTest,
                         ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
