/*
 * Checks which pasted scenes are refused and where a dragged scene lands in the list. A case
 * builds a scene as JSON, LightScene decodes it, and ScenePasteCheck::refusal() gives a text if it
 * must not be pasted and no value if it may. Scenes with script parameters also need a lookup from
 * the scene to the parameters its script declares; scenes made of steps go without one. The last
 * test is plain index arithmetic and decodes nothing.
 */
#include "ui/scenes/ScenePasteCheck.h"
#include "foundation/lightvalues/LightScene.h"
#include "tests/ui/scenes/SceneParameterText.h"
#include "ui/scenes/SceneListModel.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The parameters of a script with a speed of 1 to 10, a mode of two choices and a palette of at most four colours.
std::vector<SceneParameterConfig> scriptParameters()
{
    // The note declares no limit of its own, so the only bound on its length in the cases below is
    // the check's maximumTextLength.
    return {parameterFromJson(R"({"type": "int", "name": "speed", "title": "Speed", "min": 1, "max": 10})"),
            parameterFromJson(
                R"({"type": "int_enum", "name": "mode", "title": "Mode", "values": {"0": "Calm", "1": "Wild"}})"),
            parameterFromJson(R"({"type": "color_list", "name": "palette", "title": "Palette", "max": 4})"),
            parameterFromJson(R"({"type": "string", "name": "note", "title": "Note"})")};
}

// Gives the reason for the refusal, or no value if the scene is accepted. A scene that does not
// decode counts as refused, with a text of its own.
std::optional<QString> refusalOfParameters(const Json& parameters)
{
    // The list of steps is left empty, so the parameters alone decide the outcome.
    Json json = {{"id", "S1"}, {"name", "Pasted"}, {"scene", Json::array()}, {"sceneParameters", parameters}};
    Decoded<LightScene> scene = LightScene::fromJson(json);
    if (!scene) {
        return QStringLiteral("does not decode");
    }
    // The lookup answers no value for a script that is not installed, which differs from an empty
    // list, the answer for a script without parameters.
    return ScenePasteCheck::refusal(
        *scene.get(), [](const LightScene& pasted) -> std::optional<std::vector<SceneParameterConfig>> {
            // Taken for granted here: every case carries a "scene" entry that names its script.
            const SceneValue& script = pasted.sceneParameters()->at(QStringLiteral("scene"));
            if (script.value() != "flow") {
                return std::nullopt;
            }
            return scriptParameters();
        });
}

TEST(ScenePasteCheckTest, ScriptParametersMustBeTheScriptsOwnWithinTheirLimits)
{
    struct Case {
        const char* what;
        Json parameters;
        bool accepted;
    };
    // Most refused values lie just past a limit declared above: 11 and 0 for a speed of 1 to 10,
    // five colours where four are allowed, one character more than the longest text. The fraction
    // 2.5 and the text "5" would lie within the range, so it is their type that is refused.
    const std::vector<Case> cases = {
        {"every parameter in range",
         {{"scene", "flow"}, {"speed", 10}, {"mode", 1}, {"palette", {"#FF0000", "#00FF00"}}, {"note", "hi"}},
         true},
        {"only the script", {{"scene", "flow"}}, true},
        {"a script that is not installed", {{"scene", "dropper"}}, false},
        {"a foreign parameter", {{"scene", "flow"}, {"command", "rm"}}, false},
        {"an integer above its maximum", {{"scene", "flow"}, {"speed", 11}}, false},
        {"an integer below its minimum", {{"scene", "flow"}, {"speed", 0}}, false},
        {"a fraction for an integer", {{"scene", "flow"}, {"speed", 2.5}}, false},
        {"a text for an integer", {{"scene", "flow"}, {"speed", "5"}}, false},
        {"a choice that is not offered", {{"scene", "flow"}, {"mode", 7}}, false},
        {"more colours than the parameter takes",
         {{"scene", "flow"}, {"palette", {"#000001", "#000002", "#000003", "#000004", "#000005"}}},
         false},
        {"a colour list entry that is no colour", {{"scene", "flow"}, {"palette", {"#FF0000", "red"}}}, false},
        {"a text beyond the longest",
         {{"scene", "flow"}, {"note", std::string(ScenePasteCheck::maximumTextLength + 1, 'x')}},
         false},
    };
    for (const Case& c : cases) {
        // Only the fact of a refusal is compared, not its wording. A failing case is named by its
        // text, and the remaining ones still run.
        EXPECT_EQ(!refusalOfParameters(c.parameters).has_value(), c.accepted) << c.what;
    }
}

TEST(ScenePasteCheckTest, StepsMustStayWithinTheLightsRangesAndTheEditorsLimits)
{
    const auto step = [](double hue, double saturation, double brightness, double duration, double transition) {
        return Json{{"hue", hue},
                    {"saturation", saturation},
                    {"brightness", brightness},
                    {"durationMs", duration},
                    {"transitionMs", transition}};
    };
    struct Case {
        const char* what;
        Json steps;
        bool accepted;
    };
    // Lies within every limit. Each refused case of a single step below differs from it in one
    // number, so that number is the cause.
    const Json good = step(120, 100, 50, 3000, 1000);
    // Most numbers are one past the limit: 361 for 360, 101 for 100, 999 for a second, 60001 for a
    // minute. Hue 0 is refused too, so the hue range starts above it.
    const std::vector<Case> cases = {
        {"six good steps", Json::array({good, good, good, good, good, good}), true},
        {"seven steps", Json::array({good, good, good, good, good, good, good}), false},
        {"hue 0", Json::array({step(0, 100, 50, 3000, 1000)}), false},
        {"hue above 360", Json::array({step(361, 100, 50, 3000, 1000)}), false},
        {"saturation above 100", Json::array({step(120, 101, 50, 3000, 1000)}), false},
        {"negative brightness", Json::array({step(120, 100, -1, 3000, 1000)}), false},
        {"shown shorter than a second", Json::array({step(120, 100, 50, 999, 1000)}), false},
        {"shown longer than a minute", Json::array({step(120, 100, 50, 60001, 1000)}), false},
        {"a negative transition", Json::array({step(120, 100, 50, 3000, -1)}), false},
        {"a transition beyond a minute", Json::array({step(120, 100, 50, 3000, 60001)}), false},
    };
    for (const Case& c : cases) {
        Decoded<LightScene> scene = LightScene::fromJson({{"id", "S1"}, {"name", "Pasted"}, {"scene", c.steps}});
        // Even the steps out of range have to decode, so that a refusal comes from the check
        // itself and not from the decoder.
        ASSERT_TRUE(scene) << c.what;
        // These scenes name no script, so the lookup is left empty.
        EXPECT_EQ(!ScenePasteCheck::refusal(*scene.get(), {}).has_value(), c.accepted) << c.what;
    }
}

TEST(SceneListModelTest, AMovedSceneLandsWhereItWasDropped)
{
    // The drop row is the row the scene is dropped above, counted while the scene is still in its
    // old place. Moving down therefore costs one: from 0, dropped at 2, it ends at 1. Moving up
    // costs nothing: from 2, dropped at 1, it ends at 1. A drop row of -1 counts as the end of the
    // list.
    struct Case {
        int from;
        int dropRow;
        int target;
    };
    // Of four scenes A, B, C, D: A dropped between B and C ends second, D dropped above A first, anything dropped
    // below the last row last.
    for (const Case& c : {Case{0, 2, 1}, Case{3, 0, 0}, Case{0, 4, 3}, Case{1, -1, 3}, Case{2, 1, 1}, Case{1, 1, 1}}) {
        EXPECT_EQ(SceneListModel::moveTarget(c.from, c.dropRow, 4), c.target) << c.from << " above " << c.dropRow;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
