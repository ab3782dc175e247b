#include "ui/presentation/ScenePresentation.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/lightvalues/LightScene.h"
#include "platform/NotificationCenter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A classic scene whose steps have these display and transition times.
std::unique_ptr<LightScene> sceneWithSteps(const std::vector<std::pair<double, double>>& times)
{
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
    NotificationCenter notifications;
    const ScenePresentation presentation(*scene, notifications);
    EXPECT_DOUBLE_EQ(presentation.duration(), GetParam().duration);
    EXPECT_EQ(presentation.durationString(), QString::fromLatin1(GetParam().label));
}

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
    NotificationCenter notifications;
    ScenePresentation presentation(*scene, notifications);
    QSignalSpy changes(&presentation, &ScenePresentation::durationChanged);
    for (const auto& [seconds, milliseconds] :
         std::vector<std::pair<double, double>>{{2.5, 2500}, {0.5, 1000}, {75, 60000}, {1, 1000}}) {
        presentation.setDuration(seconds);
        for (const SceneElement* step : scene->scene()) {
            EXPECT_EQ(step->durationMs(), milliseconds) << seconds;
        }
    }
    EXPECT_GE(changes.size(), 3);
}

TEST(ScenePresentationTest, TransitionSpeedMatchesExactlyOrReadsMedium)
{
    NotificationCenter notifications;
    const auto mixed = sceneWithSteps({{3000, 1}, {3000, 1000}});
    ScenePresentation presentation(*mixed, notifications);
    EXPECT_EQ(presentation.transitionSpeedInt(), 1000);
    QSignalSpy changes(&presentation, &ScenePresentation::transitionSpeedIntChanged);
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
    EXPECT_EQ(ScenePresentation(*script, notifications).transitionSpeedInt(), 1000);
}

TEST(ScenePresentationTest, RenamingPostsOnceWithTheScene)
{
    const auto scene = sceneWithSteps({{3000, 1000}});
    NotificationCenter notifications;
    QList<QObject*> posted;
    QObject context;
    notifications.addObserver(QString::fromLatin1(ScenePresentation::sceneNameDidChange), nullptr, &context,
                              [&posted](const NotificationCenter::Notification& note) { posted.append(note.object); });
    ScenePresentation presentation(*scene, notifications);
    QSignalSpy changes(&presentation, &ScenePresentation::nameForTableViewChanged);
    presentation.setNameForTableView(QString());
    EXPECT_EQ(presentation.nameForTableView(), QString());
    EXPECT_EQ(posted, QList<QObject*>{scene.get()});
    EXPECT_EQ(changes.size(), 1);
}

TEST(ScenePresentationTest, AGoneSceneReadsEmptyAndTakesNoWrites)
{
    auto scene = sceneWithSteps({{5000, 1000}});
    NotificationCenter notifications;
    ScenePresentation presentation(*scene, notifications);
    scene.reset();
    EXPECT_EQ(presentation.duration(), 3.0);
    EXPECT_EQ(presentation.nameForTableView(), QString());
    presentation.setDuration(2);
    presentation.setNameForTableView(QStringLiteral("x"));
    presentation.setTransitionSpeedInt(5000);
}

TEST(ScenePresentationTest, ColourRingLeavesAGapBetweenNeighbours)
{
    const QList<ScenePresentation::Arc> ring = ScenePresentation::colourRing(3);
    ASSERT_EQ(ring.size(), 3);
    const double expected[][2] = {{25, -90}, {145, 30}, {265, 150}};
    for (qsizetype index = 0; index < ring.size(); ++index) {
        EXPECT_DOUBLE_EQ(ring[index].startAngle, expected[index][0]);
        EXPECT_DOUBLE_EQ(ring[index].endAngle, expected[index][1]);
    }
    EXPECT_TRUE(ScenePresentation::colourRing(0).isEmpty());
    EXPECT_TRUE(ScenePresentation::colourRing(-2).isEmpty());
    EXPECT_EQ(ScenePresentation::colourRing(1).first().startAngle, 265);
}

} // namespace
