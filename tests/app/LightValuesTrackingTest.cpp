/*
 * Checks how many scene elements are reported for tracking from a set of light values. Each row of
 * one table holds light values and an expected count, and goes to trackingNumSceneElements with
 * the script library or with a null pointer. A classic scene gives the number of its elements and
 * a script scene the number of its colours; without a scene, or without a script found for its id,
 * the count is 0.
 */
#include "app/LightValuesTracking.h"

#include "foundation/lightvalues/LightValues.h"
#include "scenes/scripts/SceneScriptFolders.h"
#include "scenes/scripts/SceneScriptLibrary.h"
#include "tests/support/SceneParametersJson.h"
#include "tests/support/timing/ManualClock.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString comet = QStringLiteral("com.trandel.ld.sc.comet");

std::unique_ptr<LightValues> playing(std::unique_ptr<LightScene> scene)
{
    return std::make_unique<LightValues>(std::move(scene), 3.0);
}

TEST(LightValuesTrackingTest, CountsTheStepsOfAClassicSceneAndTheColoursOfAScriptScene)
{
    ManualClock clock;
    SceneScriptLibrary library(
        SceneScriptFolders::find(QStringLiteral(LUMIDOCK_RESOURCES_DIR "/javascript-scenes"), QString()), clock);
    // The list owns its elements and is moved into the one row that uses it, so a second classic
    // row would need a list of its own.
    SceneElement::List fourSteps;
    for (int i = 0; i < 4; ++i) {
        fourSteps.push_back(std::make_unique<SceneElement>());
    }
    const auto threeColours = R"({"scene": "com.trandel.ld.sc.comet", "colors": ["#FF0000", "#00FF00", "#0000FF"]})";

    const struct {
        const char* name;
        std::unique_ptr<LightValues> values;
        bool withScripts;
        qint64 expected;
    } cases[] = {
        {"no scene", std::make_unique<LightValues>(false, 3.0), true, 0},
        {"classic scene",
         playing(std::make_unique<LightScene>(QStringLiteral("s1"), QStringLiteral("Four"), std::move(fourSteps))),
         true, 4},
        {"script scene",
         playing(std::make_unique<LightScene>(comet, QStringLiteral("Comet"), sceneParametersFromJson(threeColours))),
         true, 3},
        // Looked up by the scene's id alone, not by the script its parameters name.
        {"script scene of a favourite's id",
         playing(std::make_unique<LightScene>(QStringLiteral("favourite-1"), QStringLiteral("Comet"),
                                              sceneParametersFromJson(threeColours))),
         true, 0},
        {"script scene before the scripts are loaded",
         playing(std::make_unique<LightScene>(comet, QStringLiteral("Comet"), sceneParametersFromJson(threeColours))),
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The library is built once with its scripts; a null pointer in its place stands for the
        // time before they are loaded.
        EXPECT_EQ(LightValuesTracking::trackingNumSceneElements(*c.values, c.withScripts ? &library : nullptr),
                  c.expected);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
