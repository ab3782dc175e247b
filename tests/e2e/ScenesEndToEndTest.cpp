// A strip's scenes driven as a screen-reader user drives them: the scenes tab of the strip's settings window opened
// from its row, a script scene chosen in the list, its speed changed and the scene activated, checked at the
// simulated strip, which plays nothing of it before Activate.

#include "tests/e2e/DesktopEndToEndTest.h"
#include "tests/support/timing/EventLoopWait.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {
namespace LUMIDOCK_UNITY_ID {

using namespace std::chrono_literals;

// Until a change made in the program has reached the simulated strip.
constexpr auto scenesLightLimit = 10s;
// How long an unactivated scene is watched for not reaching the strip.
constexpr auto scenesHeldBackSpell = 2s;

const QString scenesStripName = QStringLiteral("Window Strip");
// A scene the program offers every strip of script scenes; its speed is the time of its 16 frames.
const QString scenesSceneName = QStringLiteral("Flow");
constexpr int scenesFrames = 16;
const QString scenesOtherSceneName = QStringLiteral("Rainbow Pro");

class ScenesEndToEndTest : public DesktopEndToEndTest {};

TEST_P(ScenesEndToEndTest, AScriptSceneChosenAndChangedReachesTheStripOnActivate)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Strano Quen"), scenesStripName));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
    const std::optional<AccessibleObject> settings =
        m_program->waitFor({AccessibleRole::PushButton, QStringLiteral("Settings of %1").arg(scenesStripName)});
    ASSERT_TRUE(settings) << "no row for the strip; the program wrote:\n" << m_program->output().toStdString();
    ASSERT_TRUE(settings->startAction(QStringLiteral("Press")));

    const std::optional<AccessibleObject> tab = m_program->waitFor({AccessibleRole::PageTab, QStringLiteral("Scenes")});
    ASSERT_TRUE(tab) << m_program->output().toStdString();
    ASSERT_TRUE(tab->doAction(QStringLiteral("Press")));
    const std::optional<AccessibleObject> scene = m_program->waitFor({AccessibleRole::ListItem, scenesSceneName});
    const std::optional<AccessibleObject> before = m_program->find({AccessibleRole::ListItem, scenesOtherSceneName});
    ASSERT_TRUE(scene && before);
    // Another scene first, so that choosing the scene is a change whatever the strip played.
    if (!before->hasState(AccessibleState::Selected)) {
        ASSERT_TRUE(before->doAction(QStringLiteral("Toggle")));
    }
    ASSERT_TRUE(waitUntil([&] { return before->hasState(AccessibleState::Selected); }, scenesLightLimit));
    simulated(0).clearRequests();

    // Chosen and changed, the scene waits for Activate: the strip receives nothing.
    ASSERT_TRUE(scene->doAction(QStringLiteral("Toggle")));
    const std::optional<AccessibleObject> window = AccessibilityClient::windowOf(*scene);
    ASSERT_TRUE(window);
    std::optional<AccessibleObject> speed;
    ASSERT_TRUE(waitUntil(
        [&] {
            speed = AccessibilityClient::findBelow(*window, {AccessibleRole::Slider, QStringLiteral("Speed")});
            return speed.has_value();
        },
        scenesLightLimit))
        << "the scene's editors did not show";
    constexpr int chosenSpeedMs = 8000;
    ASSERT_TRUE(speed->setValue(chosenSpeedMs));
    waitUntil([] { return false; }, scenesHeldBackSpell);
    EXPECT_TRUE(simulated(0).requestsTo("PUT", QStringLiteral("/velbrin/lights")).isEmpty());

    // Activate uploads the rendered scene with the chosen speed.
    const std::optional<AccessibleObject> activate =
        AccessibilityClient::findBelow(*window, {AccessibleRole::PushButton, QStringLiteral("Activate")});
    ASSERT_TRUE(activate);
    ASSERT_TRUE(activate->doAction(QStringLiteral("Press")));
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<SceneEffect> effect = simulated(0).sceneEffect();
            return effect && effect->frameMs == chosenSpeedMs / scenesFrames;
        },
        scenesLightLimit))
        << "the strip plays " << (simulated(0).sceneEffect() ? simulated(0).sceneEffect()->frameMs : 0) << " ms frames";
}

INSTANTIATE_TEST_SUITE_P(Desktops, ScenesEndToEndTest, ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
