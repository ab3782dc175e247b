/*
 * These tests exercise a light scene, which is either a classic list of timed colour steps or a
 * script described by parameters. They follow it from JSON through validation, comparison, copying
 * and editing back to JSON, and count the change signals on the way. Duration and transition speed
 * are not stored with the scene but derived from its steps, so several tests edit steps and read
 * the scene. Parameters are treated differently by each entrance: decoding rejects invalid ones,
 * the constructor logs and drops them, and the setter keeps them.
 */
#include "foundation/lightvalues/LightScene.h"

#include "tests/support/LogCapture.h"
#include "tests/support/SceneParametersJson.h"

#include <QSignalSpy>
#include <QSize>

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Dereferences the parse result unchecked, so it is meant for literals known to be well-formed
// JSON.
Json parsed(const char* text)
{
    return *JsonCoding::parse(QByteArray(text));
}

// Reports a decoding failure without ending the test, so callers that go on to dereference the
// result can assert on it first.
std::unique_ptr<LightScene> decoded(const char* text)
{
    Decoded<LightScene> scene = LightScene::fromJson(parsed(text));
    EXPECT_TRUE(scene) << text << " " << scene.error().toStdString();
    return scene.take();
}

// Builds steps from pairs of duration and transition, both in milliseconds and in that order.
// Colours keep their defaults, since the tests using this helper look at times and counts.
std::vector<std::unique_ptr<SceneElement>> elements(const std::vector<std::pair<double, double>>& durationAndTransition)
{
    std::vector<std::unique_ptr<SceneElement>> list;
    for (const auto& [duration, transition] : durationAndTransition) {
        auto element = std::make_unique<SceneElement>();
        element->setDurationMs(duration);
        element->setTransitionMs(transition);
        list.push_back(std::move(element));
    }
    return list;
}

// The same text is expected as a decoding error and as the tail of the line logged by the
// constructor, so it is kept in one place.
const QString invalidSceneParameters = QStringLiteral(
    "Error Domain=com.trandel.ld.json Code=0 \"Could not validate scene parameters (invalid key scene).\"");

// A missing or null transition type means Crossfade, and null parameters count as absent. Unknown
// keys such as "other" are ignored. A scene is a script exactly when it has parameters, whatever
// its steps.
TEST(LightSceneTest, ReadsTheSceneObject)
{
    struct {
        const char* json;
        LightScene::TransitionType transition;
        bool javascript;
        qsizetype steps;
    } const cases[] = {
        {R"({"id":"a","name":"b","scene":[]})", LightScene::TransitionType::Crossfade, false, 0},
        {R"({"id":"a","name":"b","scene":[],"_transitionType":1})", LightScene::TransitionType::Breathing, false, 0},
        {R"({"id":"a","name":"b","scene":[],"_transitionType":null})", LightScene::TransitionType::Crossfade, false, 0},
        {R"({"id":"a","name":"b","scene":[],"sceneParameters":null})", LightScene::TransitionType::Crossfade, false, 0},
        {R"({"id":"a","name":"","scene":[{"hue":1,"saturation":2,"brightness":3,"durationMs":4,"transitionMs":5}],
            "_transitionType":0,"other":true})",
         LightScene::TransitionType::Crossfade, false, 1},
        {R"({"id":"a","name":"b","scene":[],"sceneParameters":{"scene":"x","speed":3}})",
         LightScene::TransitionType::Crossfade, true, 0},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<LightScene> scene = decoded(c.json);
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->id(), QStringLiteral("a"));
        EXPECT_EQ(scene->transitionType(), c.transition) << c.json;
        EXPECT_EQ(scene->isJavascriptScene(), c.javascript) << c.json;
        EXPECT_EQ(scene->isLegacyScene(), !c.javascript) << c.json;
        EXPECT_EQ(scene->count(), c.steps) << c.json;
    }
    const std::unique_ptr<LightScene> script =
        decoded(R"({"id":"a","name":"b","scene":[],"sceneParameters":{"scene":"x","speed":3}})");
    // Every parameter is kept, the script name included, so "scene" and "speed" make two.
    EXPECT_EQ(script->sceneParameters()->size(), 2U);
    EXPECT_TRUE(script->sceneParameters()->at(QStringLiteral("speed")).isEqual(SceneValue(Json(3))));
}

// Apart from missing members, the rows cover a step lacking one time, transition types that are
// out of range, textual or fractional, and parameters without a textual "scene".
TEST(LightSceneTest, RejectsScenesThatDoNotRead)
{
    struct {
        const char* json;
        // Left empty where only the failure matters and not its wording.
        QString error;
    } const cases[] = {
        {R"({"name":"b","scene":[]})", QStringLiteral("No value associated with key \"id\".")},
        {R"({"id":"a","name":5,"scene":[]})", QString()},
        {R"({"id":"a","name":"b"})", QString()},
        {R"({"id":"a","name":"b","scene":{}})", QString()},
        {R"({"id":"a","name":"b","scene":[{"hue":1,"saturation":2,"brightness":3,"durationMs":4}]})",
         QStringLiteral("No value associated with key \"transitionMs\".")},
        {R"({"id":"a","name":"b","scene":[],"_transitionType":2})", QString()},
        {R"({"id":"a","name":"b","scene":[],"_transitionType":"1"})", QString()},
        {R"({"id":"a","name":"b","scene":[],"_transitionType":0.5})", QString()},
        {R"({"id":"a","name":"b","scene":[],"sceneParameters":{}})", invalidSceneParameters},
        {R"({"id":"a","name":"b","scene":[],"sceneParameters":{"scene":5}})", invalidSceneParameters},
        {R"({"id":"a","name":"b","scene":[],"sceneParameters":{"speed":5}})", invalidSceneParameters},
        {R"({"id":"a","name":"b","scene":[],"sceneParameters":["scene"]})", QString()},
        {R"(["id","a"])", QString()},
    };
    for (const auto& c : cases) {
        // Not decoded through the helper above, which would report these expected failures as
        // errors.
        Decoded<LightScene> scene = LightScene::fromJson(parsed(c.json));
        EXPECT_FALSE(scene) << c.json;
        EXPECT_FALSE(scene.error().isEmpty()) << c.json;
        if (!c.error.isEmpty()) {
            EXPECT_EQ(scene.error(), c.error) << c.json;
        }
    }
}

// Every row spells out its transition type, because writing includes it even when it is the
// default 0. Parameters keep nested lists, booleans and nulls, so "off":null must come back as a
// present key.
TEST(LightSceneTest, WritesWhatItReads)
{
    const char* const cases[] = {
        R"({"id":"a","name":"b","scene":[],"_transitionType":0})",
        R"({"id":"a","name":"b","scene":[{"hue":359.5,"saturation":100,"brightness":3,"durationMs":4,"transitionMs":5},
            {"hue":1,"saturation":2,"brightness":3,"durationMs":4,"transitionMs":1}],"_transitionType":1})",
        R"({"id":"x","name":"Rainbow","scene":[],"_transitionType":0,
            "sceneParameters":{"scene":"x","speed":3,"colors":["#FF0000","#00ff00"],"on":true,"off":null,"f":0.25}})",
    };
    for (const char* json : cases) {
        const std::unique_ptr<LightScene> scene = decoded(json);
        ASSERT_TRUE(scene);
        const std::optional<Json> written = scene->toJson();
        ASSERT_TRUE(written);
        // Compared as parsed values, so spacing and key order do not matter.
        EXPECT_EQ(*written, parsed(json));
    }
}

// Encoding has two ways to fail, a number JSON has no form for and a parameter of a foreign type.
// Both give an empty result and put the reason in the optional error argument.
TEST(LightSceneTest, WritingFailsForValuesJsonCannotCarry)
{
    LightScene withNaN(QStringLiteral("a"), QStringLiteral("b"), elements({{std::nan(""), 1000.0}}));
    QString error;
    EXPECT_FALSE(withNaN.toJson(&error));
    EXPECT_EQ(error, QStringLiteral("Unable to encode nan directly in JSON."));

    // The script name has to be there, or the constructor would drop the parameters and the
    // unencodable value would never reach the encoder.
    SceneParameters unencodable = sceneParametersForIdentifier(QStringLiteral("x"));
    unencodable.emplace(QStringLiteral("size"), SceneValue(QVariant::fromValue(QSize(1, 1))));
    const LightScene script(QStringLiteral("a"), QStringLiteral("b"), unencodable);
    EXPECT_FALSE(script.toJson(&error));
    EXPECT_EQ(error, QStringLiteral("Cannot encode SceneValue"));
}

// The constructor has no way to return an error, so parameters it cannot accept leave a classic
// scene behind and a logged line that quotes them.
TEST(LightSceneTest, ParametersThatDoNotValidateAreLoggedAndDropped)
{
    const SceneParameters cases[] = {SceneParameters(), sceneParametersFromJson(R"({"scene":5})")};
    const QString expected[] = {
        QStringLiteral("Validating parameters {} failed: ") + invalidSceneParameters,
        QStringLiteral("Validating parameters {\"scene\":5} failed: ") + invalidSceneParameters,
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A new capture for each row makes the first captured line belong to this construction.
        LogCapture capture;
        const LightScene scene(QStringLiteral("a"), QStringLiteral("b"), cases[i]);
        EXPECT_TRUE(scene.isLegacyScene());
        EXPECT_FALSE(scene.sceneParameters());
        ASSERT_EQ(capture.count(expected[i]), 1) << expected[i].toStdString();
        EXPECT_EQ(capture.lines().front().level, LogLevel::Error);
        EXPECT_EQ(capture.lines().front().category, LogCategory::General);
    }
    // Counterpart to the rows above: valid parameters are kept and nothing at all is logged.
    LogCapture capture;
    const LightScene valid(QStringLiteral("a"), QStringLiteral("b"), sceneParametersFromJson(R"({"scene":"x"})"));
    EXPECT_TRUE(valid.isJavascriptScene());
    EXPECT_TRUE(capture.lines().empty());
}

// The second row differs in name only: it leaves out the transition type, which then defaults to
// the base's 0, and writes 3.0 where the base has 3. The other rows change one field each, and
// ignoring the name does not help them. Replacing 3 by true shows that parameters are compared by
// type too.
TEST(LightSceneTest, EqualityComparesEveryFieldButTheNameWhenAsked)
{
    const char* base = R"({"id":"a","name":"b","scene":[{"hue":1,"saturation":2,"brightness":3,"durationMs":4,
        "transitionMs":5}],"_transitionType":0,"sceneParameters":{"scene":"x","speed":3}})";
    struct {
        const char* other;
        bool equal;
        bool equalIgnoringName;
    } const cases[] = {
        {base, true, true},
        {R"({"id":"a","name":"c","scene":[{"hue":1,"saturation":2,"brightness":3,"durationMs":4,"transitionMs":5}],
            "sceneParameters":{"scene":"x","speed":3.0}})",
         false, true},
        {R"({"id":"z","name":"b","scene":[{"hue":1,"saturation":2,"brightness":3,"durationMs":4,"transitionMs":5}],
            "sceneParameters":{"scene":"x","speed":3}})",
         false, false},
        {R"({"id":"a","name":"b","scene":[],"sceneParameters":{"scene":"x","speed":3}})", false, false},
        {R"({"id":"a","name":"b","scene":[{"hue":1,"saturation":2,"brightness":3,"durationMs":4,"transitionMs":6}],
            "sceneParameters":{"scene":"x","speed":3}})",
         false, false},
        {R"({"id":"a","name":"b","scene":[{"hue":1,"saturation":2,"brightness":3,"durationMs":4,"transitionMs":5}],
            "_transitionType":1,"sceneParameters":{"scene":"x","speed":3}})",
         false, false},
        {R"({"id":"a","name":"b","scene":[{"hue":1,"saturation":2,"brightness":3,"durationMs":4,"transitionMs":5}],
            "sceneParameters":{"scene":"x","speed":true}})",
         false, false},
        {R"({"id":"a","name":"b","scene":[{"hue":1,"saturation":2,"brightness":3,"durationMs":4,"transitionMs":5}],
            "sceneParameters":{"scene":"x"}})",
         false, false},
        {R"({"id":"a","name":"b","scene":[{"hue":1,"saturation":2,"brightness":3,"durationMs":4,"transitionMs":5}]})",
         false, false},
    };
    const std::unique_ptr<LightScene> scene = decoded(base);
    for (const auto& c : cases) {
        const std::unique_ptr<LightScene> other = decoded(c.other);
        EXPECT_EQ(scene->isEqual(*other), c.equal) << c.other;
        // Swapping the sides catches a comparison that checks only its own parameters, as with the
        // row lacking "speed".
        EXPECT_EQ(other->isEqual(*scene), c.equal) << c.other;
        EXPECT_EQ(scene->isEqual(*other, true), c.equalIgnoringName) << c.other;
    }

    // Present but empty parameters are not absent parameters.
    const std::unique_ptr<LightScene> classic = decoded(R"({"id":"a","name":"b","scene":[]})");
    const std::unique_ptr<LightScene> emptied = classic->copy();
    // The setter stores an empty set as it is, unlike the constructor, which would drop it.
    emptied->setSceneParameters(SceneParameters());
    EXPECT_FALSE(classic->isEqual(*emptied));
    // The two comparisons differ on purpose here: isEqualToScene treats empty and absent
    // parameters alike, and it answers false for a null scene.
    EXPECT_TRUE(classic->isEqualToScene(emptied.get()));
    EXPECT_FALSE(classic->isEqualToScene(nullptr));
}

// One step, the name and one parameter are changed in the copy, then looked up in the source.
// Sharing any of them would let the edit through.
TEST(LightSceneTest, CopiesAreEqualAndIndependent)
{
    const std::unique_ptr<LightScene> scene =
        decoded(R"({"id":"a","name":"b","scene":[{"hue":1,"saturation":2,"brightness":3,"durationMs":4,
            "transitionMs":5}],"_transitionType":1,"sceneParameters":{"scene":"x","list":[1,{"k":2}]}})");
    const std::unique_ptr<LightScene> copy = scene->copy();
    EXPECT_EQ(copy->id(), scene->id());
    EXPECT_TRUE(copy->isEqual(*scene));

    copy->scene().front()->setHue(99.0);
    copy->setName(QStringLiteral("other"));
    // The parameters are copied out, edited and set again as a whole, so the source's set is not
    // touched along the way.
    SceneParameters changed = *copy->sceneParameters();
    // Replaces the existing list. A plain emplace would leave the old value, since the key is
    // already present.
    changed.insert_or_assign(QStringLiteral("list"), SceneValue(Json(0)));
    copy->setSceneParameters(changed);
    EXPECT_EQ(scene->scene().front()->hue(), 1.0);
    EXPECT_EQ(scene->name(), QStringLiteral("b"));
    // Read back through the encoder, which checks that the nested list survived in full.
    EXPECT_EQ(scene->toJson()->at("sceneParameters").at("list"), parsed(R"([1,{"k":2}])"));
}

TEST(LightSceneTest, UpdateAnnouncesEveryChangedField)
{
    const std::unique_ptr<LightScene> source = decoded(
        R"({"id":"s","name":"n","scene":[{"hue":1,"saturation":2,"brightness":3,"durationMs":4,"transitionMs":5}],
            "_transitionType":1,"sceneParameters":{"scene":"x"}})");
    // Differs from the source in all five fields: id, name, number of steps, transition type and
    // parameters. A field that already matched would have no change to announce.
    LightScene target(QStringLiteral("t"), QStringLiteral("m"), elements({}));
    QSignalSpy id(&target, &LightScene::idChanged);
    QSignalSpy name(&target, &LightScene::nameChanged);
    QSignalSpy steps(&target, &LightScene::sceneChanged);
    QSignalSpy transition(&target, &LightScene::transitionTypeChanged);
    QSignalSpy parametersSpy(&target, &LightScene::sceneParametersChanged);
    target.update(*source);
    EXPECT_TRUE(target.isEqual(*source));
    // Exactly one signal per field, so observers are not told twice about one update.
    for (const QSignalSpy* spy : {&id, &name, &steps, &transition, &parametersSpy}) {
        EXPECT_EQ(spy->count(), 1);
    }
}

// The derived duration is the mean and not the sum: 1000 and 2000 give 1500. Without steps it is
// 0, although a mean over nothing would divide by zero.
TEST(LightSceneTest, DurationIsTheMeanOfTheStepsAndFollowsThem)
{
    LightScene empty(QStringLiteral("a"), QStringLiteral("b"), elements({}));
    EXPECT_EQ(empty.durationMs(), 0.0);

    LightScene scene(QStringLiteral("a"), QStringLiteral("b"), elements({{1000.0, 1000.0}, {2000.0, 1000.0}}));
    EXPECT_EQ(scene.durationMs(), 1500.0);

    QSignalSpy duration(&scene, &LightScene::durationMsChanged);
    QSignalSpy steps(&scene, &LightScene::sceneChanged);
    // Writes the full value into each step instead of scaling them, so 1000 and 2000 both become
    // 4000.
    scene.setDurationMs(4000.0);
    EXPECT_EQ(scene.scene().at(0)->durationMs(), 4000.0);
    EXPECT_EQ(scene.scene().at(1)->durationMs(), 4000.0);
    // Only a lower bound, because the steps may each pass on their own change. The list itself
    // must be announced once.
    EXPECT_GE(duration.count(), 1);
    EXPECT_EQ(steps.count(), 1);

    // Editing one step directly still tells the observers of the derived duration.
    duration.clear();
    scene.scene().at(0)->setDurationMs(2000.0);
    EXPECT_EQ(duration.count(), 1);
    // The mean of the edited 2000 and the untouched 4000.
    EXPECT_EQ(scene.durationMs(), 3000.0);
}

// The speed is chosen from the mean transition: 1000 and 5000 average 3000, which is Medium,
// although 5000 alone is Slow. 700 also counts as Medium, while 1 is Fast and 10000 is VerySlow.
TEST(LightSceneTest, TransitionSpeedFollowsTheMeanTransition)
{
    using Speed = SceneElement::TransitionSpeed;
    struct {
        std::vector<std::pair<double, double>> steps;
        Speed speed;
    } const cases[] = {
        {{{3000.0, 1000.0}, {3000.0, 5000.0}}, Speed::Medium},
        {{{3000.0, 5000.0}, {3000.0, 5000.0}}, Speed::Slow},
        {{{3000.0, 1.0}}, Speed::Fast},
        {{{3000.0, 10000.0}}, Speed::VerySlow},
        {{{3000.0, 700.0}}, Speed::Medium},
        {{}, Speed::Medium},
    };
    for (const auto& c : cases) {
        const LightScene scene(QStringLiteral("a"), QStringLiteral("b"), elements(c.steps));
        EXPECT_EQ(scene.transitionSpeed(), c.speed);
    }
    // The bare mean of no steps is not a number, yet the scene in the last row above still answers
    // Medium. Callers of this function have to deal with the empty case themselves.
    EXPECT_TRUE(std::isnan(LightScene::averageTransitionMs({})));

    LightScene scene(QStringLiteral("a"), QStringLiteral("b"), elements({{3000.0, 1000.0}, {3000.0, 5000.0}}));
    QSignalSpy steps(&scene, &LightScene::sceneChanged);
    // Setting a speed overwrites the transition of every step with one value, 10000 here, so the
    // earlier difference between 1000 and 5000 is lost. The list is still announced only once.
    scene.setTransitionSpeed(Speed::VerySlow);
    EXPECT_EQ(scene.scene().at(0)->transitionMs(), 10000.0);
    EXPECT_EQ(scene.scene().at(1)->transitionMs(), 10000.0);
    EXPECT_EQ(scene.transitionSpeed(), Speed::VerySlow);
    EXPECT_EQ(steps.count(), 1);
}

// An index outside 0 to count - 1 is ignored without a signal. With three steps, index 3 is the
// first one past the end.
TEST(LightSceneTest, RemovesOnlyStepsInRange)
{
    LightScene scene(QStringLiteral("a"), QStringLiteral("b"), elements({{1.0, 1.0}, {2.0, 1.0}, {3.0, 1.0}}));
    QSignalSpy steps(&scene, &LightScene::sceneChanged);
    for (const qsizetype index : {qsizetype(-1), qsizetype(3), qsizetype(100)}) {
        scene.removeColor(index);
    }
    EXPECT_EQ(scene.count(), 3);
    EXPECT_EQ(steps.count(), 0);
    scene.removeColor(1);
    ASSERT_EQ(scene.count(), 2);
    // The steps carry the durations 1, 2 and 3 as labels, so finding 3 at index 1 proves that the
    // middle one was removed and the last one moved up.
    EXPECT_EQ(scene.scene().at(1)->durationMs(), 3.0);
    EXPECT_EQ(steps.count(), 1);
}

// With no step to copy from, a colour gets 3000 and 1000. After that the times come from the first
// step, so the second colour takes over the edited 500 and 1.
TEST(LightSceneTest, AppendedColoursTakeTheTimesOfTheFirstStep)
{
    LightScene scene(QStringLiteral("a"), QStringLiteral("b"), elements({}));
    QSignalSpy steps(&scene, &LightScene::sceneChanged);
    scene.append(QColor(255, 0, 0));
    ASSERT_EQ(scene.count(), 1);
    EXPECT_EQ(scene.scene().at(0)->durationMs(), 3000.0);
    EXPECT_EQ(scene.scene().at(0)->transitionMs(), 1000.0);

    scene.scene().at(0)->setDurationMs(500.0);
    scene.scene().at(0)->setTransitionMs(1.0);
    scene.append(QColor(0, 255, 0));
    ASSERT_EQ(scene.count(), 2);
    // Pure green has a hue of 120 degrees, which confirms that the colour is converted and only
    // the times are copied.
    EXPECT_EQ(scene.scene().at(1)->hue(), 120.0);
    EXPECT_EQ(scene.scene().at(1)->durationMs(), 500.0);
    EXPECT_EQ(scene.scene().at(1)->transitionMs(), 1.0);
    // One signal for each append. The two direct edits of the first step in between do not
    // announce the list.
    EXPECT_EQ(steps.count(), 2);
}

// Integers reach the type through the property system, where an unknown one is accepted and stored
// as Crossfade instead of being refused.
TEST(LightSceneTest, RuntimeTransitionTypeStoresCrossfadeForUnknownIntegers)
{
    LightScene scene(QStringLiteral("a"), QStringLiteral(""), elements({}));
    // The name is empty, so the display name falls back to a fixed text.
    EXPECT_EQ(scene.displayName(), QStringLiteral("Untitled Scene"));
    QSignalSpy transition(&scene, &LightScene::transitionTypeChanged);
    // Each unknown value follows a Breathing, because from Crossfade its effect could not be told
    // from a write that was ignored.
    const std::pair<int, LightScene::TransitionType> cases[] = {
        {1, LightScene::TransitionType::Breathing}, {7, LightScene::TransitionType::Crossfade},
        {1, LightScene::TransitionType::Breathing}, {-1, LightScene::TransitionType::Crossfade},
        {0, LightScene::TransitionType::Crossfade},
    };
    for (const auto& [raw, expected] : cases) {
        EXPECT_TRUE(scene.setProperty("transitionType", raw));
        EXPECT_EQ(scene.transitionType(), expected) << raw;
        EXPECT_EQ(scene.property("transitionType").toInt(), static_cast<int>(expected));
    }
    // Five writes but four changes: the last stores Crossfade over the Crossfade left by -1.
    EXPECT_EQ(transition.count(), 4);
    EXPECT_EQ(LightScene::localizedName(LightScene::TransitionType::Breathing), QStringLiteral("Breathing"));
    EXPECT_EQ(LightScene::localizedName(LightScene::TransitionType::Crossfade), QStringLiteral("Crossfade"));
}

TEST(LightSceneTest, ScriptParametersArePlainValuesNamingTheScript)
{
    // A classic scene becomes a script scene named by its own id.
    LightScene classic(QStringLiteral("rainbow"), QStringLiteral("b"), elements({}));
    QSignalSpy parametersSpy(&classic, &LightScene::sceneParametersChanged);
    // This read changes the scene: lacking parameters, it stores a set naming the scene's own id.
    // That is why the scene counts as a script afterwards and one signal is seen.
    EXPECT_EQ(classic.sceneParametersForJavascript(),
              (QVariantMap{{QStringLiteral("scene"), QStringLiteral("rainbow")}}));
    EXPECT_TRUE(classic.isJavascriptScene());
    EXPECT_EQ(parametersSpy.count(), 1);

    // Boxes nested anywhere reach the script as plain values.
    SceneParameters nested = sceneParametersForIdentifier(QStringLiteral("x"));
    // A boxed map placed in a boxed list, so unwrapping only the outer value would leave a box in
    // the result.
    const QVariant box = QVariant::fromValue(SceneValue(QVariant(QVariantMap{{QStringLiteral("k"), 1.5}})));
    nested.emplace(QStringLiteral("list"), SceneValue(QVariant(QVariantList{box})));
    LightScene script(QStringLiteral("a"), QStringLiteral("b"), nested);
    const QVariantMap plain = script.sceneParametersForJavascript();
    EXPECT_EQ(plain.value(QStringLiteral("scene")), QVariant(QStringLiteral("x")));
    // The chain of conversions gives 1.5 only if no box is left at any level.
    EXPECT_EQ(plain.value(QStringLiteral("list")).toList().front().toMap().value(QStringLiteral("k")), QVariant(1.5));

    // Parameters without a script name are answered with the scene's id, logged, and kept.
    LightScene broken(QStringLiteral("fallback"), QStringLiteral("b"), elements({}));
    // Goes through the setter because the constructor would have dropped parameters without a
    // "scene" entry.
    broken.setSceneParameters(sceneParametersFromJson(R"({"speed":3})"));
    LogCapture capture;
    EXPECT_EQ(broken.sceneParametersForJavascript(),
              (QVariantMap{{QStringLiteral("scene"), QStringLiteral("fallback")}}));
    // Code 1 and the JavaScript wording set this failure apart from the code 0 message used when
    // decoding or constructing.
    EXPECT_EQ(capture.count(QStringLiteral("Validating JavaScript parameters {\"speed\":3} failed: Error "
                                           "Domain=com.trandel.ld.json Code=1 \"Could not validate JavaScript scene "
                                           "parameters (invalid key scene).\"")),
              1);
    // The stored set still holds just "speed": the fallback is returned to the caller and not
    // written back, unlike in the classic scene above.
    EXPECT_EQ(broken.sceneParameters()->size(), 1U);
}

// The lookup is exact: another case, a trailing space or an empty text finds nothing, and an
// ordinary parameter such as "speed" is not reserved.
TEST(LightSceneTest, ReservedParameterKeysByName)
{
    EXPECT_EQ(additionalSceneParameterKeyName(AdditionalSceneParameterKey::scene), QStringLiteral("scene"));
    EXPECT_EQ(additionalSceneParameterKeyFromName(QStringLiteral("scene")), AdditionalSceneParameterKey::scene);
    for (const char* other : {"Scene", "scene ", "", "speed"}) {
        EXPECT_FALSE(additionalSceneParameterKeyFromName(QLatin1String(other))) << other;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
