/*
 * Exercises one light's state as it is read from JSON, edited, compared, copied and written back
 * as a request. Most tests build their subject either with the fixture's read(), which decodes a
 * body, or with a constructor that takes a minimum brightness, and then look at it through
 * getters, signal spies or encodeRequest(). Tables of cases carry the rules, so a new rule usually
 * means a new row. Construction starts from the given minimum, while decoding takes its limits
 * from DecodingOptions.
 */
#include "foundation/lightvalues/LightValues.h"

#include "tests/support/LogCapture.h"

#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The minimum new values take, as the user's "enforcedBrightnessMinimum" would give it.
constexpr double userMinimum = 3.0;

// Gives the tests a shared way to decode a body. It holds no state, so the tests in it do not
// depend on the order they run in.
class LightValuesTest : public ::testing::Test {
protected:
    // Decodes with the given options and reports a failure together with the body and the
    // decoder's own message. EXPECT_TRUE does not stop the function, so take() still runs after a
    // failed decode; that is why several callers ASSERT the pointer before using it.
    static std::unique_ptr<LightValues> read(const char* body, const DecodingOptions& options = {})
    {
        Decoded<LightValues> values = LightValues::decode(QByteArray(body), options);
        EXPECT_TRUE(values) << body << " " << values.error().toStdString();
        return values.take();
    }
};

// Turns an error code into the text that a failed decode reports, so that the rejection table can
// name errors by enumerator and still compare strings.
QString errorText(LightValuesError error)
{
    return LightValues::errorDescription(error);
}

// What a decoded light must look like. The fields unused by the light's mode are listed too,
// because decoding must leave them at fixed values: 250 for temperature, 0 for hue and saturation.
struct Expected {
    // An integer, not a flag: a body with "on":5 must read back as 5.
    qint64 on;
    double brightness;
    bool temperatureBased;
    qint64 temperature;
    double hue;
    double saturation;
    // A null pointer here means that the light must have no scene identifier at all, which is
    // different from an empty one.
    const char* sceneId;
};

// One body with its expected result. The flag comes last with a default, so rows that decode with
// the normal options can leave it out.
struct ReadCase {
    const char* body;
    Expected expected;
    bool ignoreTemperature = false;
};

// Joins the fixture with the parameter interface, so the test body can call both read() and
// GetParam().
class LightValuesReadTest : public LightValuesTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(LightValuesReadTest, ReadsTheLightTheBodyDescribes)
{
    DecodingOptions options;
    options.ignoreTemperature = GetParam().ignoreTemperature;
    const std::unique_ptr<LightValues> values = read(GetParam().body, options);
    // Stops this case before the pointer is used, as read() only records a failed decode and
    // carries on.
    ASSERT_TRUE(values);
    const Expected& e = GetParam().expected;
    EXPECT_EQ(values->on(), e.on);
    EXPECT_EQ(values->brightness(), e.brightness);
    EXPECT_EQ(values->temperatureBased(), e.temperatureBased);
    EXPECT_EQ(values->temperature(), e.temperature);
    EXPECT_EQ(values->hue(), e.hue);
    EXPECT_EQ(values->saturation(), e.saturation);
    // Builds an optional from the C string, so a missing identifier is compared as nullopt and a
    // present one by its text.
    EXPECT_EQ(values->sceneIdentifier(),
              e.sceneId != nullptr ? std::optional(QString::fromUtf8(e.sceneId)) : std::nullopt);
    // With default options the limits are 0 and 100. The minimum for new values, userMinimum,
    // plays no part in decoding.
    EXPECT_EQ(values->minimumBrightness(), 0.0);
    EXPECT_EQ(values->maximumBrightness(), 100.0);
}

// The rows show how lenient decoding is. For "on", 1 and true both give 1, while the string "1"
// gives 0 without failing. A missing brightness next to a temperature reads as 80, and 140 is cut
// to 100. Hue without saturation is not enough for a colour, so the light falls back to white at
// 250. A null light also decodes, with "on" and brightness at 0. With ignoreTemperature even
// "warm" passes, as the value is not used.
INSTANTIATE_TEST_SUITE_P(
    Bodies, LightValuesReadTest,
    ::testing::Values(
        ReadCase{R"({"numberOfLights":1,"lights":[{"on":1,"brightness":40,"temperature":213}]})",
                 {1, 40, true, 213, 0, 0, nullptr}},
        ReadCase{R"({"numberOfLights":1,"lights":[{"on":true,"brightness":40,"temperature":213}]})",
                 {1, 40, true, 213, 0, 0, nullptr}},
        ReadCase{R"({"numberOfLights":1,"lights":[{"on":"1","brightness":40,"temperature":213}]})",
                 {0, 40, true, 213, 0, 0, nullptr}},
        ReadCase{R"({"numberOfLights":1,"lights":[{"on":5,"brightness":40.5,"temperature":213.0}]})",
                 {5, 40.5, true, 213, 0, 0, nullptr}},
        ReadCase{R"({"numberOfLights":1,"lights":[{"on":1,"temperature":213}]})", {1, 80, true, 213, 0, 0, nullptr}},
        ReadCase{R"({"numberOfLights":1,"lights":[{"on":1,"brightness":140,"temperature":213}]})",
                 {1, 100, true, 213, 0, 0, nullptr}},
        ReadCase{R"({"numberOfLights":1,"lights":[{"on":1,"brightness":40,"hue":120.5,"saturation":70}]})",
                 {1, 40, false, 250, 120.5, 70, nullptr}},
        // Temperature wins over colour, unless the model's temperature is ignored.
        ReadCase{R"({"numberOfLights":1,"lights":[{"brightness":40,"temperature":213,"hue":120,"saturation":70}]})",
                 {0, 40, true, 213, 0, 0, nullptr}},
        ReadCase{R"({"numberOfLights":1,"lights":[{"brightness":40,"temperature":213,"hue":120,"saturation":70}]})",
                 {0, 40, false, 250, 120, 70, nullptr},
                 true},
        ReadCase{R"({"numberOfLights":1,"lights":[{"on":1,"brightness":40,"temperature":213}]})",
                 {1, 40, true, 250, 0, 0, nullptr},
                 true},
        ReadCase{R"({"numberOfLights":1,"lights":[{"brightness":40,"temperature":"warm"}]})",
                 {0, 40, true, 250, 0, 0, nullptr},
                 true},
        ReadCase{R"({"numberOfLights":1,"lights":[{"brightness":40,"hue":120}]})", {0, 40, true, 250, 0, 0, nullptr}},
        ReadCase{R"({"lights":[{"on":1,"brightness":40,"temperature":213}]})", {1, 40, true, 213, 0, 0, nullptr}},
        ReadCase{R"({"numberOfLights":"one","lights":[{"on":1,"brightness":40,"temperature":213}]})",
                 {1, 40, true, 213, 0, 0, nullptr}},
        ReadCase{R"({"numberOfLights":1,"lights":[null]})", {0, 0, true, 250, 0, 0, nullptr}},
        ReadCase{R"({"numberOfLights":1,"lights":[{"on":1,"brightness":30,"id":"s","name":"Sunset",
                 "numberOfSceneElements":2,"temperature":200,"scene":[
                 {"hue":10,"saturation":100,"brightness":100,"durationMs":3000,"transitionMs":1000},
                 {"hue":40,"saturation":100,"brightness":100,"durationMs":3000,"transitionMs":1000}]}]})",
                 {1, 30, false, 250, 0, 0, "s"}},
        ReadCase{R"({"numberOfLights":1,"lights":[{"brightness":30,"id":"r","name":"Rainbow",
                 "metaData":{"scene":"rainbow","speed":2}}]})",
                 {0, 30, false, 250, 0, 0, "r"}},
        // With both, the steps decide and the metadata is not looked at.
        ReadCase{R"({"numberOfLights":1,"lights":[{"on":1,"brightness":30,"id":"s","name":"n",
                 "numberOfSceneElements":0,"scene":[],"metaData":"ignored"}]})",
                 {1, 30, false, 250, 0, 0, "s"}}));

// The counterpart of the reading table: bodies that must fail as a whole instead of falling back
// to defaults. Note that a missing "numberOfLights" is no excuse for two lights, and that
// "on":true, accepted for a plain light, is refused once the body describes a scene.
TEST_F(LightValuesTest, RejectsBodiesThatBreakTheRules)
{
    struct {
        const char* body;
        // An empty string means that the body must fail with some message, without fixing its
        // wording. A filled one must match exactly.
        QString error;
    } const cases[] = {
        {R"({"numberOfLights":2,"lights":[{"on":1},{"on":1}]})", errorText(LightValuesError::IncorrectNumberOfLights)},
        {R"({"numberOfLights":2,"lights":[{"on":1}]})", errorText(LightValuesError::IncorrectNumberOfLights)},
        {R"({"numberOfLights":1,"lights":[]})", errorText(LightValuesError::IncorrectNumberOfLights)},
        {R"({"lights":[{"on":1},{"on":1}]})", errorText(LightValuesError::IncorrectNumberOfLights)},
        {R"({"numberOfLights":1})", QString()},
        {R"({"numberOfLights":1,"lights":{"on":1}})", QString()},
        {R"([{"on":1}])", QString()},
        {R"({"numberOfLights":1,"lights":[{"on":1)", QString()},
        {R"({"numberOfLights":1,"lights":[{"brightness":"40"}]})", QString()},
        {R"({"numberOfLights":1,"lights":[{"brightness":40,"temperature":"213"}]})", QString()},
        {R"({"numberOfLights":1,"lights":[{"brightness":40,"temperature":213.5}]})", QString()},
        {R"({"numberOfLights":1,"lights":[{"brightness":40,"hue":"red","saturation":1}]})", QString()},
        {R"({"numberOfLights":1,"lights":[{"numberOfSceneElements":"1"}]})", QString()},
        {R"({"numberOfLights":1,"lights":[{"metaData":["scene"]}]})", QString()},
        {R"({"numberOfLights":1,"lights":[{"on":true,"brightness":1,"id":"a","name":"b","numberOfSceneElements":0,
            "scene":[]}]})",
         QString()},
        {R"({"numberOfLights":1,"lights":[{"on":1,"id":"a","name":"b","numberOfSceneElements":0,"scene":[]}]})",
         errorText(LightValuesError::MissingSceneBrightness)},
        {R"({"numberOfLights":1,"lights":[{"brightness":1,"name":"b","numberOfSceneElements":0,"scene":[]}]})",
         errorText(LightValuesError::MissingSceneIdentifier)},
        {R"({"numberOfLights":1,"lights":[{"brightness":1,"id":"a","numberOfSceneElements":0,"scene":[]}]})",
         errorText(LightValuesError::MissingSceneName)},
        {R"({"numberOfLights":1,"lights":[{"brightness":1,"id":"a","name":"b","numberOfSceneElements":1}]})",
         errorText(LightValuesError::IncorrectNumberOfScenes)},
        {R"({"numberOfLights":1,"lights":[{"brightness":1,"id":"a","name":"b","numberOfSceneElements":4,"scene":[
            {"hue":1,"saturation":1,"brightness":1,"durationMs":1,"transitionMs":1},
            {"hue":1,"saturation":1,"brightness":1,"durationMs":1,"transitionMs":1},
            {"hue":1,"saturation":1,"brightness":1,"durationMs":1,"transitionMs":1}]}]})",
         errorText(LightValuesError::IncorrectNumberOfScenes)},
        {R"({"numberOfLights":1,"lights":[{"brightness":1,"id":"a","name":"b","numberOfSceneElements":1,"scene":[
            {"hue":1,"saturation":1,"brightness":1,"durationMs":1}]}]})",
         QStringLiteral("No value associated with key \"transitionMs\".")},
        {R"({"numberOfLights":1,"lights":[{"brightness":1,"id":"a","name":"b","metaData":{}}]})",
         errorText(LightValuesError::MissingSceneInMetadata)},
        {R"({"numberOfLights":1,"lights":[{"brightness":1,"id":"a","name":"b","metaData":{"scene":5}}]})",
         errorText(LightValuesError::MissingSceneInMetadata)},
    };
    for (const auto& c : cases) {
        Decoded<LightValues> values = LightValues::decode(QByteArray(c.body), DecodingOptions());
        EXPECT_FALSE(values) << c.body;
        // Holds for every row, so even a failure whose wording is not fixed has to give a reason.
        EXPECT_FALSE(values.error().isEmpty()) << c.body;
        if (!c.error.isEmpty()) {
            EXPECT_EQ(values.error(), c.error) << c.body;
        }
    }
    // The table compares errorText() with text from the same source, so it would not notice a
    // change of wording. This line pins one description literally, including the number 1 for this
    // error.
    EXPECT_EQ(errorText(LightValuesError::IncorrectNumberOfScenes),
              QStringLiteral("The operation couldn't be completed. (LightValuesError error 1.)"));
}

// The values a body gives when it is parsed into a document of its own, or the reason it cannot be read.
Decoded<LightValues> lightValuesFromOwnDocument(const QByteArray& body)
{
    // Parsing and decoding can both fail. A parse error is wrapped in a DecodeError, so the caller
    // can compare either kind of failure with what decode() reports.
    QString error;
    const std::optional<Json> json = JsonCoding::parse(body, &error);
    return json ? LightValues::fromJson(*json, DecodingOptions()) : Decoded<LightValues>(DecodeError{error});
}

// Checks decode() against a parse into a fresh document, for every ordered pair of bodies. With 14
// bodies that makes 196 pairs, among them each body read after itself.
TEST_F(LightValuesTest, ReadsEachBodyAsAloneWhateverWasReadBefore)
{
    // A body is parsed into the document of the body read before it: none of that may show in what it reads as.
    const QByteArray deep =
        QByteArray(JsonCoding::maximumNestingDepth - 4, '[') + QByteArray(JsonCoding::maximumNestingDepth - 4, ']');
    // The bodies are picked to differ in what they could leave behind: the same fields as integers
    // and as fractions, repeated keys, numbers at or beyond the 64-bit range, a byte that is not
    // valid UTF-8, an empty list and a body cut short. The nested arrays are maximumNestingDepth -
    // 4 deep; placed under "x" they sit inside three more levels, which makes the body one level
    // less deep than the maximum. Two of them side by side lack a comma, so that body is
    // malformed.
    const QByteArray bodies[] = {
        R"({"numberOfLights":1,"lights":[{"on":1,"brightness":40,"temperature":213}]})",
        R"({"numberOfLights":1.0,"lights":[{"on":1.0,"brightness":40.0,"temperature":213.0}]})",
        R"({"numberOfLights":1,"lights":[{"on":0,"brightness":20,"hue":120.5,"saturation":70}]})",
        R"({"numberOfLights":1,"lights":[{"on":1,"brightness":30,"id":"s","name":"Sunset","numberOfSceneElements":2,
            "scene":[{"hue":10,"saturation":100,"brightness":100,"durationMs":3000,"transitionMs":1000},
            {"hue":40,"saturation":100,"brightness":100,"durationMs":3000,"transitionMs":1000}]}]})",
        R"({"numberOfLights":1,"lights":[{"brightness":30,"id":"r","name":"Rainbow","metaData":{"scene":"rainbow"}}]})",
        R"({"lights":[{"on":1,"brightness":40,"temperature":213}],"lights":[{"on":true,"hue":3,"saturation":4}]})",
        R"({"numberOfLights":1,"lights":[{"on":1,"temperature":213,"temperature":"warm"}]})",
        R"({"numberOfLights":18446744073709551615,"lights":[{"on":1,"brightness":1e308,
            "temperature":9223372036854775807}]})",
        R"({"numberOfLights":1,"lights":[{"on":1,"temperature":123456789012345678901234567890}]})",
        "{\"numberOfLights\":1,\"lights\":[{\"on\":1,\"brightness\":40,\"id\":\"\xff\"}]}",
        R"({"numberOfLights":1,"lights":[{"on":1,"brightness":40,"temperature":213,"x":)" + deep + "}]}",
        R"({"numberOfLights":1,"lights":[{"on":1,"x":[)" + deep + deep + "]}]}",
        R"({"numberOfLights":1,"lights":[]})",
        R"({"numberOfLights":1,"lights":[{"on":1,"bri)",
    };
    for (const QByteArray& before : bodies) {
        for (const QByteArray& body : bodies) {
            // Names both bodies in any failure below, since the loop index alone would not tell
            // which pair went wrong.
            SCOPED_TRACE(body.toStdString() + " read after " + before.toStdString());
            (void)LightValues::decode(before, DecodingOptions());
            // The result of reading the earlier body is dropped on purpose, whether it succeeded
            // or failed: what counts is what it leaves for this read.
            const Decoded<LightValues> read = LightValues::decode(body, DecodingOptions());
            const Decoded<LightValues> alone = lightValuesFromOwnDocument(body);
            // Both ways must agree on success before anything is compared. ASSERT leaves the test
            // here, because the branch below goes by the first result alone and uses both.
            ASSERT_EQ(static_cast<bool>(read), static_cast<bool>(alone)) << read.error().toStdString();
            if (read) {
                EXPECT_TRUE(read->isEqual(*alone.get()));
                // Comparing the written requests as well catches a difference that isEqual()
                // passes over but that would still end up in a request.
                EXPECT_EQ(read->encodeRequest(), alone->encodeRequest());
            } else {
                // A failed read must give the same message too, so an earlier body cannot change
                // the reason reported for a later one.
                EXPECT_EQ(read.error(), alone.error());
            }
        }
    }
}

// A body with "metaData" in place of steps yields a scene that has no steps of its own and is
// driven by parameters.
TEST_F(LightValuesTest, MetadataBecomesTheParametersOfAScriptScene)
{
    const std::unique_ptr<LightValues> values = read(R"({"numberOfLights":1,"lights":[{"on":1,"brightness":30,
        "id":"r","name":"Rainbow","metaData":{"scene":"rainbow","speed":2}}]})");
    // Checks the light and its scene in one go, as the lines below dereference both.
    ASSERT_TRUE(values && values->scene());
    EXPECT_EQ(values->sceneName(), QStringLiteral("Rainbow"));
    // Empty refers to the steps: the scene has parameters, yet isEmpty() is true.
    EXPECT_TRUE(values->scene()->isEmpty());
    EXPECT_TRUE(values->scene()->isJavascriptScene());
    const SceneParameters& parameters = *values->scene()->sceneParameters();
    // The whole metadata object is taken over, so "scene" counts as a parameter next to "speed",
    // which makes two.
    EXPECT_EQ(parameters.size(), 2U);
    EXPECT_TRUE(parameters.at(QStringLiteral("scene")).isEqual(SceneValue(Json("rainbow"))));
    EXPECT_TRUE(parameters.at(QStringLiteral("speed")).isEqual(SceneValue(Json(2))));
}

// The device limits from the options are stored with the values, but they do not alter what the
// body reports: 80 stays 80 under a maximum of 60.
TEST_F(LightValuesTest, DeviceLimitsApplyAfterReading)
{
    DecodingOptions options;
    options.deviceMinimumBrightness = 5.0;
    options.deviceMaximumBrightness = 60.0;
    const std::unique_ptr<LightValues> values =
        read(R"({"numberOfLights":1,"lights":[{"on":1,"brightness":80,"temperature":213}]})", options);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->brightness(), 80.0);
    EXPECT_EQ(values->minimumBrightness(), 5.0);
    EXPECT_EQ(values->maximumBrightness(), 60.0);

    // The reported brightness above the maximum survives copying, so the copy is not seen as an edit.
    const std::unique_ptr<LightValues> copy = values->copy();
    EXPECT_EQ(copy->brightness(), 80.0);
    // isEqual() includes the brightness here, so a copy cut to 60 would fail this check.
    EXPECT_TRUE(copy->isEqual(*values));

    // What is set afterwards holds to the limits.
    values->setBrightness(80.0);
    // The setter does apply the maximum: the same 80 that was kept when read is now cut to 60.
    EXPECT_EQ(values->brightness(), 60.0);
}

// The record's own rule, whoever sets it: a brightness above the maximum is cut back to it, switching on lifts one
// below the minimum to it (the maximum last), and nothing else bounds it from below.
TEST_F(LightValuesTest, TheRecordHoldsItsBrightnessToItsLimits)
{
    // The three ways to touch the brightness that the table distinguishes. Each case runs exactly
    // one of them.
    enum class Step { setBrightness, switchOn, switchOff };
    const struct {
        const char* name;
        double minimum, maximum, before;
        Step step;
        // Used by setBrightness steps only. Rows that switch the light carry a 0 here that is not
        // read.
        double value;
        // For the row with minimum 20 and maximum 10, switching on lifts 0 to 20 and then cuts it
        // to 10. Applying the limits in the other order would give 20.
        double expected;
    } cases[] = {
        {"above the maximum is cut back", 5, 60, 20, Step::setBrightness, 80, 60},
        {"above full is cut back to full", 5, 100, 20, Step::setBrightness, 120, 100},
        {"within the limits is stored", 5, 60, 20, Step::setBrightness, 40, 40},
        {"the maximum itself is stored", 5, 60, 20, Step::setBrightness, 60, 60},
        {"below the minimum is stored", 5, 60, 20, Step::setBrightness, 1, 1},
        {"zero is stored", 5, 60, 20, Step::setBrightness, 0, 0},
        {"switching on lifts a dark light to the minimum", 3, 100, 0, Step::switchOn, 0, 3},
        {"switching on keeps a brightness at the minimum", 3, 100, 3, Step::switchOn, 0, 3},
        {"switching on keeps a brightness above the minimum", 3, 100, 40, Step::switchOn, 0, 40},
        {"switching on under a maximum below the minimum gives the maximum", 20, 10, 0, Step::switchOn, 0, 10},
        {"switching off leaves a brightness below the minimum", 3, 100, 1, Step::switchOff, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LightValues values(true, c.minimum);
        // The order of these calls matters. With the maximum at 100 the starting brightness is
        // stored uncut, and the maximum under test comes in afterwards.
        values.setMaximumBrightness(100);
        values.setBrightness(c.before);
        values.setMaximumBrightness(c.maximum);
        // Guards the setup: if setting the limits had already moved the brightness, the step below
        // would be tested from the wrong starting point.
        ASSERT_EQ(values.brightness(), c.before);
        switch (c.step) {
        case Step::setBrightness:
            values.setBrightness(c.value);
            break;
        case Step::switchOn:
            values.setLightIsOn(true);
            EXPECT_TRUE(values.lightIsOn());
            break;
        case Step::switchOff:
            // Makes switching off a real change. It goes through setOn(), which does not lift the
            // brightness: the row starts at 1 under a minimum of 3 and must still be at 1 at the
            // end.
            values.setOn(1);
            values.setLightIsOn(false);
            EXPECT_FALSE(values.lightIsOn());
            break;
        }
        EXPECT_EQ(values.brightness(), c.expected);
    }
}

// The written body depends on the light: a scene with steps, a white light or a colour light.
// Fields of the other shapes are left out, not written as zero or null.
TEST_F(LightValuesTest, WritesOneOfThreeShapes)
{
    auto white = std::make_unique<LightValues>(true, userMinimum);
    white->setOn(1);
    white->setTemperature(213);
    white->setBrightness(40.0);

    // "on" is left untouched here, so the expected body also shows that a new light is written as
    // off.
    auto colour = std::make_unique<LightValues>(false, userMinimum);
    colour->setHue(120.0);
    colour->setSaturation(70.5);
    colour->setBrightness(40.0);

    std::vector<std::unique_ptr<SceneElement>> steps;
    steps.push_back(std::make_unique<SceneElement>());
    // Sets the hue alone; the other numbers of the step in the expected body are the defaults of a
    // new element, such as 3000 for its duration.
    steps.back()->setHue(10.0);
    // The scene takes over the steps and the light takes over the scene, so the steps vector must
    // not be used after this.
    auto classic = std::make_unique<LightValues>(
        std::make_unique<LightScene>(QStringLiteral("s"), QStringLiteral("Sunset"), std::move(steps)), userMinimum);
    classic->setOn(1);
    classic->setBrightness(30.0);

    // A scene without steps is written as the white or colour light it is.
    auto script = std::make_unique<LightValues>(
        std::make_unique<LightScene>(QStringLiteral("r"), QStringLiteral("Rainbow"),
                                     sceneParametersForIdentifier(QStringLiteral("rainbow"))),
        userMinimum);
    script->setHue(5.0);
    script->setSaturation(6.0);
    // Copies the scene along with the light. Only the flag differs afterwards, which shows that
    // the flag alone picks between the white and the colour shape; the temperature written is the
    // initial 250.
    auto scriptWhite = script->copy();
    scriptWhite->setTemperatureBased(true);

    // The expected bodies are compared as text, so key order and number format count. Keys are
    // sorted by name, and whole numbers have no decimal point: 40.0 is written as 40, while 70.5
    // keeps its fraction.
    const std::pair<const LightValues*, const char*> cases[] = {
        {white.get(), R"({"lights":[{"brightness":40,"on":1,"temperature":213}],"numberOfLights":1})"},
        {colour.get(), R"({"lights":[{"brightness":40,"hue":120,"on":0,"saturation":70.5}],"numberOfLights":1})"},
        {classic.get(), R"({"lights":[{"brightness":30,"id":"s","name":"Sunset","numberOfSceneElements":1,"on":1,)"
                        R"("scene":[{"brightness":0,"durationMs":3000,"hue":10,"saturation":0,"transitionMs":1000}]}],)"
                        R"("numberOfLights":1})"},
        {script.get(), R"({"lights":[{"brightness":0,"hue":5,"on":0,"saturation":6}],"numberOfLights":1})"},
        {scriptWhite.get(), R"({"lights":[{"brightness":0,"on":0,"temperature":250}],"numberOfLights":1})"},
    };
    for (const auto& [values, body] : cases) {
        const std::optional<QByteArray> written = values->encodeRequest();
        ASSERT_TRUE(written) << body;
        EXPECT_EQ(written->toStdString(), body);
    }
}

// Works on text and not on values, so the bodies have to be in the exact form the writer produces:
// sorted keys, no spaces, whole numbers without a fraction. A body in any other layout would
// decode well and still fail here.
TEST_F(LightValuesTest, ReadingAndWritingRoundTrip)
{
    const char* const bodies[] = {
        R"({"lights":[{"brightness":40,"on":1,"temperature":213}],"numberOfLights":1})",
        R"({"lights":[{"brightness":40.25,"hue":120,"on":1,"saturation":70.5}],"numberOfLights":1})",
        R"({"lights":[{"brightness":30,"id":"s","name":"Sunset","numberOfSceneElements":2,"on":1,"scene":[)"
        R"({"brightness":100,"durationMs":3000,"hue":10,"saturation":100,"transitionMs":1000},)"
        R"({"brightness":50,"durationMs":2500.5,"hue":40,"saturation":90,"transitionMs":1}]}],"numberOfLights":1})",
    };
    for (const char* body : bodies) {
        const std::unique_ptr<LightValues> values = read(body);
        ASSERT_TRUE(values);
        EXPECT_EQ(values->encodeRequest()->toStdString(), body);
    }
}

// JSON has no notation for NaN, so encoding has to give no body at all and log the reason, not
// write a broken request.
TEST_F(LightValuesTest, WritingFailsForNumbersJsonCannotCarry)
{
    // It has to be a colour light: a white one writes its temperature and not its hue, so the NaN
    // would never reach the encoder.
    LightValues values(false, userMinimum);
    values.setHue(std::nan(""));
    // Created ahead of the call, so that it is in place when the message is logged.
    LogCapture capture;
    EXPECT_FALSE(values.encodeRequest());
    EXPECT_EQ(capture.count(QStringLiteral("Unable to encode nan directly in JSON.")), 1);
    EXPECT_EQ(capture.lines().front().level, LogLevel::Error);
}

// For each row two lights are read, the second is edited, and the two are compared under four
// settings.
TEST_F(LightValuesTest, EqualityIgnoresTheLimitsAndWhatIsAskedToBeIgnored)
{
    const char* base = R"({"numberOfLights":1,"lights":[{"on":1,"brightness":40,"hue":120,"saturation":70}]})";
    const char* scene = R"({"numberOfLights":1,"lights":[{"on":1,"brightness":40,"id":"s","name":"A",)"
                        R"("numberOfSceneElements":0,"scene":[]}]})";
    struct {
        const char* a;
        const char* b;
        // The edits are lambdas without captures, so they convert to plain function pointers and
        // the table needs no std::function.
        void (*edit)(LightValues&);
        bool equal;
        bool equalIgnoringOn;
        bool equalIgnoringBrightness;
        // Fields that do not matter for the light's mode do not count: a temperature of 300 on a
        // colour light, or a hue on a light with a scene, leaves the two equal. Raising the
        // minimum to 50 above a brightness of 40 also keeps them equal, so that setter does not
        // move the brightness.
        bool equalIgnoringSceneName;
    } const cases[] = {
        {base, base, [](LightValues& v) { v.setMaximumBrightness(50.0); }, true, true, true, true},
        {base, base, [](LightValues& v) { v.setMinimumBrightness(50.0); }, true, true, true, true},
        {base, base, [](LightValues& v) { v.setOn(0); }, false, true, false, false},
        {base, base, [](LightValues& v) { v.setBrightness(41.0); }, false, false, true, false},
        {base, base, [](LightValues& v) { v.setHue(121.0); }, false, false, false, false},
        {base, base, [](LightValues& v) { v.setTemperature(300); }, true, true, true, true},
        {base, base, [](LightValues& v) { v.setTemperatureBased(true); }, false, false, false, false},
        {scene, scene, [](LightValues& v) { v.setHue(121.0); }, true, true, true, true},
        {scene, scene, [](LightValues& v) { v.scene()->setName(QStringLiteral("B")); }, false, false, false, true},
        {scene, scene, [](LightValues& v) { v.scene()->setId(QStringLiteral("t")); }, false, false, false, false},
        {scene, base, [](LightValues&) {}, false, false, false, false},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<LightValues> a = read(c.a);
        const std::unique_ptr<LightValues> b = read(c.b);
        c.edit(*b);
        EXPECT_EQ(a->isEqual(*b), c.equal) << c.a << " / " << c.b;
        // Runs the comparison the other way round, since equality must not depend on which side
        // was edited.
        EXPECT_EQ(b->isEqual(*a), c.equal) << c.a << " / " << c.b;
        // The flags are positional: first ignore "on", then the brightness, then the scene name.
        // Each of these three calls sets a single one.
        EXPECT_EQ(a->isEqual(*b, true), c.equalIgnoringOn) << c.a << " / " << c.b;
        EXPECT_EQ(a->isEqual(*b, false, true), c.equalIgnoringBrightness) << c.a << " / " << c.b;
        EXPECT_EQ(a->isEqual(*b, false, false, true), c.equalIgnoringSceneName) << c.a << " / " << c.b;
    }
}

// A copy has to own its scene and steps. If it shared them, editing the copy would change the
// original without any notice.
TEST_F(LightValuesTest, CopiesAreEqualAndIndependent)
{
    const std::unique_ptr<LightValues> values =
        read(R"({"numberOfLights":1,"lights":[{"on":1,"brightness":30,"id":"s","name":"Sunset",
            "numberOfSceneElements":1,"scene":[{"hue":10,"saturation":100,"brightness":100,"durationMs":3000,
            "transitionMs":1000}]}]})");
    const std::unique_ptr<LightValues> copy = values->copy();
    EXPECT_TRUE(copy->isEqual(*values));
    // Different pointers show that the scene itself was copied, not just referred to.
    EXPECT_NE(copy->scene(), values->scene());

    // Edits the deepest level, a step inside the scene, as this is where a shallow copy would
    // show.
    copy->scene()->scene().front()->setHue(200.0);
    copy->setBrightness(10.0);
    EXPECT_FALSE(copy->isEqual(*values));
    EXPECT_EQ(values->scene()->scene().front()->hue(), 10.0);
    EXPECT_EQ(values->brightness(), 30.0);
}

TEST_F(LightValuesTest, NewValuesStartFromTheGivenMinimum)
{
    // The brightness starts at 0 although the minimum is 3. The minimum takes effect when the
    // light is switched on, not at construction.
    const LightValues white(true, userMinimum);
    EXPECT_EQ(white.minimumBrightness(), userMinimum);
    EXPECT_EQ(white.maximumBrightness(), 100.0);
    EXPECT_EQ(white.on(), 0);
    EXPECT_EQ(white.temperature(), 250);
    EXPECT_EQ(white.brightness(), 0.0);
    EXPECT_TRUE(white.temperatureBased());
    EXPECT_FALSE(white.scene());

    // This constructor takes no white or colour flag; a light made from a scene starts as not
    // temperature based.
    const LightValues scene(std::make_unique<LightScene>(QStringLiteral("s"), QStringLiteral("n"),
                                                         std::vector<std::unique_ptr<SceneElement>>()),
                            userMinimum);
    EXPECT_FALSE(scene.temperatureBased());
    EXPECT_EQ(scene.sceneIdentifier(), QStringLiteral("s"));
}

TEST_F(LightValuesTest, ColoursConvertToAndFromColourValues)
{
    // A third of the colour circle is 120 degrees. The saturation of 0.507 is cut down to 50,
    // while the same number as brightness is rounded up from 50.7 to 51.
    const std::unique_ptr<LightValues> green =
        LightValues::fromColor(QColor::fromHsvF(1.0f / 3.0f, 0.507f, 0.507f), userMinimum);
    ASSERT_TRUE(green);
    EXPECT_FALSE(green->temperatureBased());
    EXPECT_EQ(green->hue(), 120.0);
    EXPECT_EQ(green->saturation(), 50.0);
    EXPECT_EQ(green->brightness(), 51.0);
    EXPECT_EQ(green->minimumBrightness(), userMinimum);
    EXPECT_EQ(green->on(), 0);

    // The argument decides whether the light's brightness goes into the colour. With false the
    // colour comes out at full value, whatever the light is set to.
    const std::optional<QColor> dimmed = green->hueSaturationBasedColor(true);
    const std::optional<QColor> full = green->hueSaturationBasedColor(false);
    ASSERT_TRUE(dimmed && full);
    // QColor stores its components as integers, so a colour that went through it matches only
    // within a small tolerance.
    EXPECT_NEAR(dimmed->hsvHueF(), 1.0 / 3.0, 1e-4);
    EXPECT_NEAR(dimmed->valueF(), 0.51, 1e-4);
    EXPECT_EQ(full->valueF(), 1.0f);

    // A white light has no hue and saturation to offer, so the result is empty and not some
    // default colour.
    EXPECT_FALSE(LightValues(true, userMinimum).hueSaturationBasedColor(true));
}

TEST_F(LightValuesTest, SwitchingOnLiftsTheBrightnessToTheMinimum)
{
    LightValues values(true, userMinimum);
    // The spies count from here on, so every expected number below covers all the calls made since
    // this point.
    QSignalSpy lightIsOn(&values, &LightValues::lightIsOnChanged);
    QSignalSpy on(&values, &LightValues::onChanged);
    QSignalSpy brightness(&values, &LightValues::brightnessChanged);

    values.setLightIsOn(true);
    EXPECT_EQ(values.on(), 1);
    // Switching on lifts the brightness from 0 to 3. Switching off further down does not take it
    // back, hence one brightness signal in total.
    EXPECT_EQ(values.brightness(), userMinimum);
    values.setLightIsOn(false);
    EXPECT_EQ(values.on(), 0);
    EXPECT_EQ(values.brightness(), userMinimum);
    EXPECT_EQ(lightIsOn.count(), 2);
    EXPECT_EQ(brightness.count(), 1);

    // Integers other than 1 count as off: 0 to 2 changes "on" but not "lightIsOn".
    values.setOn(2);
    EXPECT_FALSE(values.lightIsOn());
    // Three changes so far: 0 to 1, 1 to 0 and 0 to 2.
    EXPECT_EQ(on.count(), 3);
    EXPECT_EQ(lightIsOn.count(), 2);
    // Goes through Qt's property system by name. It returns true only if the class declares such a
    // property and accepts the value, and it must end in the same state as the setter.
    EXPECT_TRUE(values.setProperty("lightIsOn", true));
    EXPECT_EQ(values.on(), 1);
    EXPECT_EQ(lightIsOn.count(), 3);
}

// The identifier and name are read from the current scene, so their signals must follow both a
// change of scene and an edit inside it.
TEST_F(LightValuesTest, SceneIdentifierAndNameFollowTheScene)
{
    LightValues values(true, userMinimum);
    QSignalSpy identifier(&values, &LightValues::sceneIdentifierChanged);
    QSignalSpy name(&values, &LightValues::sceneNameChanged);
    QSignalSpy scene(&values, &LightValues::sceneChanged);
    // Without a scene the property holds an empty optional, which differs from an empty string.
    EXPECT_FALSE(values.property("sceneIdentifier").value<std::optional<QString>>());

    values.setScene(std::make_unique<LightScene>(QStringLiteral("a"), QStringLiteral("A"),
                                                 std::vector<std::unique_ptr<SceneElement>>()));
    EXPECT_EQ(values.sceneIdentifier(), QStringLiteral("a"));
    EXPECT_EQ(values.property("sceneIdentifier").value<std::optional<QString>>(), QStringLiteral("a"));
    EXPECT_EQ(identifier.count(), 1);
    EXPECT_EQ(name.count(), 1);

    // The edit is made on the scene, not on the light, yet the light must announce it. The name
    // did not change and stays silent.
    values.scene()->setId(QStringLiteral("b"));
    EXPECT_EQ(identifier.count(), 2);
    EXPECT_EQ(name.count(), 1);
    values.scene()->setName(QStringLiteral("B"));
    EXPECT_EQ(name.count(), 2);

    // A replacement with the same id and name changes the scene but not the derived texts.
    values.setScene(values.scene()->copy());
    // The two scene signals come from the two setScene() calls; editing the id and name in between
    // added none.
    EXPECT_EQ(scene.count(), 2);
    EXPECT_EQ(identifier.count(), 2);
    // Shows that the light listens to the replacement scene as well, not just to the first one it
    // was given.
    values.scene()->setId(QStringLiteral("c"));
    EXPECT_EQ(identifier.count(), 3);

    // Removing the scene takes both texts from a value to none, so each is announced once more.
    values.setScene(nullptr);
    EXPECT_FALSE(values.sceneName());
    EXPECT_EQ(identifier.count(), 4);
    EXPECT_EQ(name.count(), 3);
}

// The spies are set up after setHue(), so its signal is not counted. The reset moves the hue from
// 120 back to 0, while temperature and saturation still have their initial values and must stay
// silent.
TEST_F(LightValuesTest, ResetForSceneAnnouncesOnlyChangedColourFields)
{
    LightValues values(false, userMinimum);
    values.setHue(120.0);
    QSignalSpy temperature(&values, &LightValues::temperatureChanged);
    QSignalSpy hue(&values, &LightValues::hueChanged);
    QSignalSpy saturation(&values, &LightValues::saturationChanged);
    values.resetColorForScene();
    EXPECT_EQ(values.hue(), 0.0);
    EXPECT_EQ(temperature.count(), 0);
    EXPECT_EQ(hue.count(), 1);
    EXPECT_EQ(saturation.count(), 0);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
