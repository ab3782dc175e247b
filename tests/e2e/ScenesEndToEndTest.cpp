// A strip's scenes driven as a screen-reader user drives them: the scenes tab of the strip's settings window opened
// from its row, a script scene chosen in the list, its speed changed and the scene activated, checked at the
// simulated strip, which plays nothing of it before Activate.

#include "tests/e2e/SceneEditorEndToEndTest.h"
#include "tests/support/timing/EventLoopWait.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString scenesStripName = QStringLiteral("Window Strip");

class ScenesEndToEndTest : public SceneEditorEndToEndTest {};

TEST_P(ScenesEndToEndTest, AScriptSceneChosenAndChangedReachesTheStripOnActivate)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Strano Quen"), scenesStripName));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(chooseScene(scenesStripName, flowScene, sceneBeforeFlow));

    // Chosen and changed, the scene waits for Activate: the strip receives nothing.
    const std::optional<AccessibleObject> speed = waitForEditor({AccessibleRole::Slider, QStringLiteral("Speed")});
    ASSERT_TRUE(speed) << "the scene's editors did not show";
    constexpr int chosenSpeedMs = 8000;
    ASSERT_TRUE(speed->setValue(chosenSpeedMs));
    EXPECT_TRUE(stripReceivesNothing());

    // Activate uploads the rendered scene with the chosen speed.
    ASSERT_NO_FATAL_FAILURE(activate());
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<SceneEffect> effect = simulated(0).sceneEffect();
            return effect && effect->frameMs == chosenSpeedMs / flowSceneFrames;
        },
        sceneEditorLimit))
        << "the strip plays " << (simulated(0).sceneEffect() ? simulated(0).sceneEffect()->frameMs : 0) << " ms frames";
}

INSTANTIATE_TEST_SUITE_P(Desktops, ScenesEndToEndTest, ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
