/*
 * Checks how a ScenePresentation turns a LightScene into values for display and writes edits back
 * to it. Scenes are decoded from JSON steps or built from script parameters; edits go through the
 * presentation and are then read back from the scene's own steps, with signal spies watching the
 * notifications. The presentation does not own its scene, so some tests destroy the scene first
 * and expect fallback values. The image tests render the returned icon at two pixel ratios and
 * sample points on its ring, in its middle and near its corner.
 */
#include "ui/presentation/ScenePresentation.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/lightvalues/LightScene.h"
#include "tests/support/ui/TransparentRender.h"
#include "ui/favorites/SceneArtwork.h"

#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QtMath>

#include <cmath>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

// A classic scene whose steps have these display and transition times.
std::unique_ptr<LightScene> sceneWithSteps(const std::vector<std::pair<double, double>>& times)
{
    // An empty list of times leaves the array empty, which is how the tests get a scene without
    // steps.
    Json steps = Json::array();
    for (const auto& [durationMs, transitionMs] : times) {
        steps.push_back({{"hue", 120},
                         {"saturation", 100},
                         {"brightness", 80},
                         {"durationMs", durationMs},
                         {"transitionMs", transitionMs}});
    }
    return LightScene::fromJson(Json{{"id", "scene-1"}, {"name", "Evening"}, {"scene", steps}}).take();
}

// The steps are pairs of display and transition time in milliseconds, while the expected duration
// is in seconds.
struct DurationCase {
    std::vector<std::pair<double, double>> steps;
    double duration;
    const char* label;
};

class SceneDurationTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(SceneDurationTest, ReadsTheMeanInSecondsWithinTheSliderRange)
{
    const auto scene = sceneWithSteps(GetParam().steps);
    ASSERT_NE(scene, nullptr);
    const ScenePresentation presentation(*scene);
    EXPECT_DOUBLE_EQ(presentation.duration(), GetParam().duration);
    EXPECT_EQ(presentation.durationString(), QString::fromLatin1(GetParam().label));
}

// The slider runs from 1 to 60 seconds. A mean outside it reads as 1 rather than as the nearer
// end: 500 ms gives 1, and so does 61000 ms, while 60000 ms still gives 60. Steps of 2000 and 3001
// ms have a mean of 2500.5 ms, which reads as exactly 2.5 s, and the label shows whole seconds,
// "2s". Without steps the duration falls back to 3.
INSTANTIATE_TEST_SUITE_P(Cases, SceneDurationTest,
                         ::testing::Values(DurationCase{{{3000, 1000}, {3000, 1000}}, 3.0, "3s"},
                                           DurationCase{{{500, 1000}}, 1.0, "1s"},
                                           DurationCase{{{61000, 1000}}, 1.0, "1s"},
                                           DurationCase{{{60000, 1000}}, 60.0, "60s"},
                                           DurationCase{{{2000, 1000}, {3001, 1000}}, 2.5, "2s"},
                                           // A script scene has no steps.
                                           DurationCase{{}, 3.0, "3s"}));

TEST(ScenePresentationTest, WritingTheDurationGivesEveryStepIt)
{
    const auto scene = sceneWithSteps({{3000, 1000}, {4000, 1000}});
    ScenePresentation presentation(*scene);
    QSignalSpy changes(&presentation, &ScenePresentation::durationChanged);
    // Writing limits to the nearer end of the range, unlike reading: 0.5 s becomes 1000 ms and 75
    // s becomes 60000 ms. Both steps get the same time, although they started at 3000 and 4000 ms.
    for (const auto& [seconds, milliseconds] :
         std::vector<std::pair<double, double>>{{2.5, 2500}, {0.5, 1000}, {75, 60000}, {1, 1000}}) {
        presentation.setDuration(seconds);
        for (const SceneElement* step : scene->scene()) {
            EXPECT_EQ(step->durationMs(), milliseconds) << seconds;
        }
    }
    // A lower bound, so a write may signal more than once without failing the test.
    EXPECT_GE(changes.size(), 3);
}

TEST(ScenePresentationTest, TransitionSpeedMatchesExactlyOrReadsMedium)
{
    // The steps disagree, 1 and 1000 ms, so no single speed matches and the medium value 1000 is
    // read.
    const auto mixed = sceneWithSteps({{3000, 1}, {3000, 1000}});
    ScenePresentation presentation(*mixed);
    EXPECT_EQ(presentation.transitionSpeedInt(), 1000);
    QSignalSpy changes(&presentation, &ScenePresentation::transitionSpeedIntChanged);
    // 2000 is not one of the accepted speeds. The write is dropped whole, which shows in the first
    // step keeping its 1 ms; reading the speed back could not show it, as the mixed steps read
    // 1000 either way.
    presentation.setTransitionSpeedInt(2000);
    EXPECT_EQ(mixed->scene()[0]->transitionMs(), 1);
    presentation.setTransitionSpeedInt(5000);
    EXPECT_EQ(presentation.transitionSpeedInt(), 5000);
    for (const SceneElement* step : mixed->scene()) {
        EXPECT_EQ(step->transitionMs(), 5000);
    }
    EXPECT_GE(changes.size(), 1);
    for (const int speed : {1, 1000, 10000}) {
        presentation.setTransitionSpeedInt(speed);
        EXPECT_EQ(presentation.transitionSpeedInt(), speed);
    }

    const auto script = sceneWithSteps({});
    EXPECT_EQ(ScenePresentation(*script).transitionSpeedInt(), 1000);
}

// The scene starts as "Evening", so clearing the name is a real change. It has to reach the scene
// itself and still be announced a single time.
TEST(ScenePresentationTest, RenamingNamesTheSceneOnce)
{
    const auto scene = sceneWithSteps({{3000, 1000}});
    ScenePresentation presentation(*scene);
    QSignalSpy changes(&presentation, &ScenePresentation::nameForTableViewChanged);
    presentation.setNameForTableView(QString());
    EXPECT_EQ(presentation.nameForTableView(), QString());
    EXPECT_EQ(scene->name(), QString());
    EXPECT_EQ(changes.size(), 1);
}

TEST(ScenePresentationTest, AGoneSceneReadsEmptyAndTakesNoWrites)
{
    auto scene = sceneWithSteps({{5000, 1000}});
    ScenePresentation presentation(*scene);
    // The presentation outlives its scene from here on. The step of 5000 ms makes a stale value
    // visible: 5 would be left over, 3 is the fallback.
    scene.reset();
    EXPECT_EQ(presentation.duration(), 3.0);
    EXPECT_EQ(presentation.nameForTableView(), QString());
    // These writes have no result to compare; they must simply return without touching the
    // destroyed scene.
    presentation.setDuration(2);
    presentation.setNameForTableView(QStringLiteral("x"));
    presentation.setTransitionSpeedInt(5000);
}

// Stands in for the scene scripts: an icon of one colour and the colours of the ring, counting the look-ups.
class FixedArtwork final : public SceneArtwork {
public:
    std::optional<QList<QColor>> colorsForScene(const LightScene&) override
    {
        ++lookups;
        return colours;
    }
    std::optional<QImage> iconForScene(const LightScene&) override
    {
        ++lookups;
        // The look-up is counted before this test, so a scene without an icon still adds one.
        if (!iconColour) {
            return std::nullopt;
        }
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(*iconColour);
        return icon;
    }

    // Both members start empty, which stands for a script that offers neither colours nor an icon
    // until a test sets them.
    std::optional<QList<QColor>> colours;
    std::optional<QColor> iconColour;
    int lookups = 0;
};

std::unique_ptr<LightScene> scriptScene()
{
    // Made from parameters instead of steps, which makes the presentation ask the artwork for its
    // image.
    const SceneParameters parameters{{QStringLiteral("scene"), SceneValue(QVariant(QStringLiteral("glow")))}};
    return std::make_unique<LightScene>(QStringLiteral("scene-2"), QStringLiteral("Glow"), parameters);
}

// The image at the pixel ratio, read at a point given in the image's 30 points.
QColor pixel(const QIcon& image, double ratio, QPointF at)
{
    // At ratio 2 the pixmap is 60 by 60 device pixels, so the point is scaled by the same factor:
    // (9, 9) is read at (18, 18).
    const QImage drawn = image.pixmap(QSize(30, 30), ratio).toImage();
    return drawn.pixelColor((at * ratio).toPoint());
}

// On the ring (4 in from the edges, 4 wide) at the angle in degrees, counted clockwise on screen from the right.
QPointF onRing(double degrees)
{
    const double radians = qDegreesToRadians(degrees);
    // The centre is (15, 15) and 11 is the radius of the middle of the ring's stroke, which covers
    // radii 9 to 13. Screen y grows downwards, so 90 degrees is the bottom, (15, 26).
    return {15 + 11 * std::cos(radians), 15 + 11 * std::sin(radians)};
}

TEST(SceneImageTest, ClassicSceneShowsItsStepsAsARingAtEveryPixelRatio)
{
    const auto scene = sceneWithSteps({{3000, 1000}, {3000, 1000}});
    // The steps come with hue 120, green. Turning the second to 240, blue, tells the two halves
    // apart: the first step lies on the right, the second on the left. The ring shows the pure hue
    // although the steps have a brightness of 80.
    scene->scene()[1]->setHue(240);
    const ScenePresentation presentation(*scene);
    // Read by property name, so the value also has to be available through the meta-object.
    const QIcon image = presentation.property("sceneImage").value<QIcon>();
    for (const double ratio : {1.0, 2.0}) {
        EXPECT_TRUE(colorsClose(pixel(image, ratio, onRing(0)), QColor(0, 255, 0), 40)) << ratio;
        EXPECT_TRUE(colorsClose(pixel(image, ratio, onRing(180)), QColor(0, 0, 255), 40)) << ratio;
        EXPECT_EQ(pixel(image, ratio, {15, 15}).alpha(), 0) << ratio;
        EXPECT_EQ(pixel(image, ratio, {1, 1}).alpha(), 0) << ratio;
    }
}

TEST(SceneImageTest, ScriptSceneShowsItsIconInsideTheRingOfItsColours)
{
    const auto scene = scriptScene();
    FixedArtwork artwork;
    artwork.colours = QList<QColor>{Qt::red, Qt::green, Qt::blue};
    artwork.iconColour = QColor(200, 100, 0);
    const ScenePresentation presentation(*scene, &artwork);
    const QIcon image = presentation.sceneImage();
    // One look-up for the colours and one for the icon.
    EXPECT_EQ(artwork.lookups, 2);
    // Three arcs: -90 to 25, 30 to 145 and 150 to 265 degrees.
    for (const double ratio : {1.0, 2.0}) {
        EXPECT_TRUE(colorsClose(pixel(image, ratio, onRing(-30)), Qt::red, 40)) << ratio;
        EXPECT_TRUE(colorsClose(pixel(image, ratio, onRing(90)), Qt::green, 40)) << ratio;
        EXPECT_TRUE(colorsClose(pixel(image, ratio, onRing(200)), Qt::blue, 40)) << ratio;
        // The icon fills the image less 8 on every side.
        EXPECT_TRUE(colorsClose(pixel(image, ratio, {9, 9}), QColor(200, 100, 0), 12)) << ratio;
        EXPECT_TRUE(colorsClose(pixel(image, ratio, {20.5, 15}), QColor(200, 100, 0), 12)) << ratio;
        // The point lies in the gap between the icon, which starts at 8, and the inner edge of the
        // ring, which ends at 6 on this side.
        EXPECT_EQ(pixel(image, ratio, {7, 15}).alpha(), 0) << ratio;
    }
    // Drawn again and again from what was looked up when the image was read.
    EXPECT_EQ(artwork.lookups, 2);
}

TEST(SceneImageTest, ScriptSceneWithoutColoursShowsItsIconAlone)
{
    const auto scene = scriptScene();
    FixedArtwork artwork;
    artwork.iconColour = QColor(0, 0, 0);
    // The presentation is a temporary and gone after this statement, so the icon must be able to
    // draw without it.
    const QIcon image = ScenePresentation(*scene, &artwork).sceneImage();
    EXPECT_EQ(pixel(image, 1, {15, 15}), QColor(0, 0, 0));
    EXPECT_EQ(pixel(image, 1, onRing(0)).alpha(), 0);
    EXPECT_EQ(pixel(image, 1, onRing(180)).alpha(), 0);
}

TEST(SceneImageTest, DrawsNothingOnceTheSceneIsGone)
{
    auto scene = sceneWithSteps({{3000, 1000}});
    const ScenePresentation presentation(*scene);
    const QIcon image = presentation.sceneImage();
    // The icon has not been drawn yet, so the pixels below come from a paint that happens after
    // the scene is gone.
    scene.reset();
    const QImage drawn = image.pixmap(QSize(30, 30), 2.0).toImage();
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            // ASSERT stops at the first visible pixel instead of reporting up to 3600 of them.
            ASSERT_EQ(drawn.pixelColor(x, y).alpha(), 0) << x << "," << y;
        }
    }
    EXPECT_TRUE(presentation.sceneImage().isNull());
}

TEST(SceneImageTest, ChangesWithTheStepsTheParametersAndTheArtwork)
{
    const auto scene = scriptScene();
    FixedArtwork artwork;
    const ScenePresentation presentation(*scene, &artwork);
    QSignalSpy changes(&presentation, &ScenePresentation::sceneImageChanged);
    // The artwork, the parameters and the steps are changed once each, giving three signals. No
    // event loop runs in between, so they have to arrive directly.
    emit artwork.artworkChanged();
    scene->setSceneParameters(std::nullopt);
    scene->append(QColor(Qt::red));
    EXPECT_EQ(changes.size(), 3);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
