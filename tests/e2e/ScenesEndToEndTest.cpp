// A strip's scenes driven as a screen-reader user drives them: the scenes tab of the strip's settings window opened
// from its row, a script scene chosen in the list, renamed, its speed changed and the scene activated, the window
// opened again on the scene the strip plays, and a classic scene reset, checked at the simulated strip, which plays
// nothing of a script scene before Activate; meanwhile the colours tab shows the colour the strip still shows.

#include "foundation/json/JsonCoding.h"
#include "tests/e2e/SceneEditorEndToEndTest.h"
#include "tests/support/desktop/ScreenImage.h"
#include "tests/support/timing/EventLoopWait.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString scenesStripName = QStringLiteral("Window Strip");

class ScenesEndToEndTest : public SceneEditorEndToEndTest {};

TEST_P(ScenesEndToEndTest, AScriptSceneChosenAndChangedReachesTheStripOnActivate)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Strano Quen"), scenesStripName));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(chooseScene(scenesStripName, flowScene));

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

// A scene chosen and not activated leaves the strip showing its blue: the colours tab shows that colour and a
// brightness slider ready to change it, never black and greyed out, and nothing goes to the strip.
TEST_P(ScenesEndToEndTest, TheColoursTabShowsTheStripsColourWhileAChosenSceneWaits)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Strano Quen"), scenesStripName));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(chooseScene(scenesStripName, flowScene));

    const std::optional<AccessibleObject> colours =
        AccessibilityClient::findBelow(*m_settingsWindow, {AccessibleRole::PageTab, QStringLiteral("Colors")});
    ASSERT_TRUE(colours && colours->doAction(QStringLiteral("Press")));
    const std::optional<AccessibleObject> brightness =
        waitForEditor({AccessibleRole::Slider, QStringLiteral("Brightness")});
    ASSERT_TRUE(brightness) << "the colours tab shows no brightness slider";
    EXPECT_TRUE(waitUntil([&] { return brightness->hasState(AccessibleState::Sensitive); }, sceneEditorLimit))
        << "the brightness slider is greyed out";
    EXPECT_GT(brightness->value().value_or(0.0), 0.0);
    // The swatch shows the strip's colour at full brightness: its blue.
    const std::optional<AccessibleObject> swatch = waitForEditor({std::nullopt, QStringLiteral("Current colour")});
    ASSERT_TRUE(swatch);
    const std::optional<QRect> area = swatch->screenExtents();
    ASSERT_TRUE(area && !area->isEmpty());
    std::optional<QColor> shown;
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<QImage> image = ScreenImage::grab(s_desktop->display(), *area);
            shown = image ? std::optional<QColor>(image->pixelColor(image->rect().center())) : std::nullopt;
            return shown && shown->hsvSaturation() > 200 && std::abs(shown->hsvHue() - 240) <= 5;
        },
        sceneEditorLimit))
        << "the swatch shows " << (shown ? shown->name().toStdString() : std::string("nothing"));
    EXPECT_TRUE(stripReceivesNothing());
}

// A scene renamed keeps its name when the window closes and opens again. The scene the strip plays is the one the
// window shows on opening, and its first edit, like any other, waits for Activate.
TEST_P(ScenesEndToEndTest, ARenamedSceneOutlivesTheWindowWhoseSceneOnOpeningWaitsForActivate)
{
    const QString dusk = QStringLiteral("Dusk");
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Strano Quen"), scenesStripName));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(chooseScene(scenesStripName, flowScene));

    // Renamed in the list, as a keyboard user renames it, then activated.
    ASSERT_NO_FATAL_FAILURE(chooseSceneAction(QStringLiteral("Rename Scene")));
    // The name is edited in place in the row: the focus goes to a text field.
    std::optional<AccessibleObject> nameEditor;
    ASSERT_TRUE(waitUntil(
        [&] {
            nameEditor = m_program->accessibility().focused();
            return nameEditor && nameEditor->role() != static_cast<unsigned>(AccessibleRole::ListItem) &&
                   nameEditor->text().has_value();
        },
        sceneEditorLimit))
        << "the focus is on " << (nameEditor ? nameEditor->describe().toStdString() : "nothing");
    ASSERT_TRUE(nameEditor->setText(dusk)) << nameEditor->describe().toStdString();
    ASSERT_TRUE(m_program->input().pressKey(QStringLiteral("Return")));
    ASSERT_TRUE(sceneRow(dusk)) << "the row does not show the new name";
    ASSERT_NO_FATAL_FAILURE(activate());
    ASSERT_TRUE(waitUntil([&] { return flowSpeedMs(simulated(0)) > 0; }, sceneEditorLimit))
        << "the strip plays no scene";
    const int activatedSpeedMs = flowSpeedMs(simulated(0));
    ASSERT_NO_FATAL_FAILURE(closeSettingsWindow());

    // Opened again: the renamed scene is the one the strip plays, chosen already.
    ASSERT_NO_FATAL_FAILURE(openScenesTab(scenesStripName));
    const std::optional<AccessibleObject> shown = sceneRow(dusk);
    ASSERT_TRUE(shown) << "the scene lost its name";
    EXPECT_FALSE(m_program->find({AccessibleRole::ListItem, flowScene}));
    EXPECT_TRUE(waitUntil([&] { return shown->hasState(AccessibleState::Selected); }, sceneEditorLimit));
    simulated(0).clearRequests();

    // Its first edit reaches the strip only on Activate.
    const std::optional<AccessibleObject> speed = waitForEditor({AccessibleRole::Slider, QStringLiteral("Speed")});
    ASSERT_TRUE(speed) << "the scene's editors did not show";
    const int chosenSpeedMs = activatedSpeedMs == 8000 ? 12000 : 8000;
    ASSERT_TRUE(speed->setValue(chosenSpeedMs));
    EXPECT_TRUE(stripReceivesNothing());
    ASSERT_NO_FATAL_FAILURE(activate());
    EXPECT_TRUE(waitUntil([&] { return flowSpeedMs(simulated(0)) == chosenSpeedMs; }, sceneEditorLimit))
        << "the strip plays " << flowSpeedMs(simulated(0)) << " ms a pass";
}

// A scene chosen among the favourites of the strip's row is the scene the scenes tab shows chosen when it opens.
TEST_P(ScenesEndToEndTest, ASceneChosenInTheRowIsTheScenesTabsChoice)
{
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Strano Quen"), scenesStripName));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(m_program->openLights()) << m_program->errorString().toStdString();
    // The row's favourites are the strip's scenes in the list's order, each script's by name: Comet, Dynamic, Flow.
    const std::optional<AccessibleObject> favourite = m_program->waitFor(
        {AccessibleRole::PushButton, QStringLiteral("Favourite scene 3 of %1").arg(scenesStripName)});
    ASSERT_TRUE(favourite) << m_program->output().toStdString();
    ASSERT_TRUE(favourite->doAction(QStringLiteral("Press")));
    ASSERT_TRUE(waitUntil([&] { return flowSpeedMs(simulated(0)) > 0; }, sceneEditorLimit))
        << "the strip plays no scene";

    ASSERT_NO_FATAL_FAILURE(openScenesTab(scenesStripName));
    const std::optional<AccessibleObject> flow = sceneRow(flowScene);
    ASSERT_TRUE(flow);
    EXPECT_TRUE(waitUntil([&] { return flow->hasState(AccessibleState::Selected); }, sceneEditorLimit))
        << "the scene the strip plays is not chosen; the program wrote:\n"
        << m_program->output().toStdString();
    EXPECT_TRUE(waitForEditor({AccessibleRole::Slider, QStringLiteral("Speed")})) << "its editors do not show";
}

// A classic strip plays every change of its scene at once; a reset puts the shipped scene back on the strip.
TEST_P(ScenesEndToEndTest, AResetSceneIsPlayedAsShipped)
{
    const QString ocean = QStringLiteral("Ocean");
    constexpr int shippedSeconds = 5;
    const auto stepDurationsMs = [this] {
        QList<int> durations;
        const Json lights = simulated(0).state(LightDocument::Lights);
        for (const Json& step : lights["lights"][0].value("scene", Json::array())) {
            durations.append(step.value("durationMs", 0));
        }
        return durations;
    };
    ASSERT_NO_FATAL_FAILURE(addLight(QStringLiteral("Strano"), scenesStripName));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(chooseScene(scenesStripName, ocean));
    ASSERT_TRUE(waitUntil([&] { return stepDurationsMs() == QList<int>(3, shippedSeconds * 1000); }, sceneEditorLimit));

    const std::optional<AccessibleObject> duration =
        waitForEditor({AccessibleRole::Slider, QStringLiteral("Duration")});
    ASSERT_TRUE(duration);
    ASSERT_TRUE(duration->setValue(shippedSeconds + 7));
    ASSERT_TRUE(
        waitUntil([&] { return stepDurationsMs() == QList<int>(3, (shippedSeconds + 7) * 1000); }, sceneEditorLimit));

    ASSERT_NO_FATAL_FAILURE(chooseSceneAction(QStringLiteral("Reset Scene")));
    const std::optional<AccessibleObject> reset =
        m_program->waitFor({AccessibleRole::PushButton, QStringLiteral("Reset")});
    ASSERT_TRUE(reset) << "no question";
    // The question runs inside the action: it is not waited for.
    ASSERT_TRUE(reset->startAction(QStringLiteral("Press")));
    EXPECT_TRUE(waitUntil([&] { return stepDurationsMs() == QList<int>(3, shippedSeconds * 1000); }, sceneEditorLimit))
        << "the strip plays steps of " << stepDurationsMs().value(0) << " ms";
}

INSTANTIATE_TEST_SUITE_P(Desktops, ScenesEndToEndTest, ::testing::Values(DesktopKind::MainWindow, DesktopKind::Tray),
                         DesktopEndToEndTest::desktopName);

} // namespace LUMIDOCK_UNITY_ID
} // namespace
