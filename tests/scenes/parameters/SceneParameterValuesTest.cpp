/*
 * Checks reading and writing a scene's parameter values as a parameter description directs. The
 * helpers build the two sides: config() makes the description, and scriptScene() or classicScene()
 * makes a scene with or without stored parameters. Reads go either through the scene or through
 * its plain map, and the colour accessors turn the stored texts into colours. Writes are compared
 * with the complete stored parameters where neighbouring entries matter, so a lost "scene" entry
 * or a refused write that still changed something shows up.
 */
#include "scenes/parameters/SceneParameterValues.h"

#include "foundation/colour/ColourHelpers.h"
#include "foundation/lightvalues/LightScene.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneParametersJson.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using ValueType = SceneParameterConfig::ValueType;

Json parsed(const char* json)
{
    // Dereferenced unchecked, so the text must be valid JSON. A bare value is enough, but a text
    // needs its own quotes inside the literal, as in R"("red")".
    return *JsonCoding::parse(QByteArray(json));
}

// A null pointer means no default at all, whereas the text "null" would give a default that holds
// JSON null. The name doubles as the title.
SceneParameterConfig config(ValueType type, const char* name, const char* defaultJson = nullptr)
{
    SceneParameterConfig::Fields fields{.type = type, .name = QLatin1String(name), .title = QLatin1String(name)};
    if (defaultJson != nullptr) {
        fields.defaultValue = SceneValue(parsed(defaultJson));
    }
    return SceneParameterConfig(std::move(fields));
}

// The scene's id is "id-1", while the script's identifier is whatever the JSON has under "scene".
// Keeping the two different lets a test tell which of them was written.
std::unique_ptr<LightScene> scriptScene(const char* parametersJson)
{
    return std::make_unique<LightScene>(QStringLiteral("id-1"), QStringLiteral("Comet"),
                                        sceneParametersFromJson(parametersJson));
}

// Built from an empty element list instead of parameters, so the first value stored has to create
// the parameters. Expectations further down rely on the id "id-1".
std::unique_ptr<LightScene> classicScene()
{
    return std::make_unique<LightScene>(QStringLiteral("id-1"), QStringLiteral("Plain"), SceneElement::List());
}

// No colours and an empty list both come out as an empty list of texts, so a test that must tell
// them apart checks the optional itself. The texts have upper-case digits, whatever the stored
// case was.
QStringList hexStrings(const std::optional<QList<QColor>>& colours)
{
    QStringList texts;
    for (const QColor& colour : colours.value_or(QList<QColor>())) {
        texts.append(ColourHelpers::hexString(colour));
    }
    return texts;
}

// The typed read answers nothing for a stored value of the wrong type; the read from a plain map falls back to the
// default instead.
TEST(SceneParameterValuesTest, TypedReadAndReadFromPlainMapDifferOnlyForValuesOfTheWrongType)
{
    // With nothing stored, both reads give the default, as in the first row. With 7.5 stored for
    // an integer whose default is 5, the typed read gives nothing and the other gives 5. A default
    // of the wrong type, such as the text "5" for an integer, helps neither. A list of colours
    // counts as fitting when its entries are texts, so "blue" passes, but a single number spoils
    // the whole list.
    struct {
        ValueType type;
        const char* defaultJson;
        const char* storedJson; // {"scene": ..., "p": ...}
        std::optional<Json> typed;
        std::optional<Json> orDefault;
    } const cases[] = {
        {ValueType::Color, R"("#0000FF")", R"({"scene":"x"})", Json("#0000FF"), Json("#0000FF")},
        {ValueType::Color, R"("#0000FF")", R"({"scene":"x","p":5})", std::nullopt, Json("#0000FF")},
        {ValueType::Color, R"("#0000FF")", R"({"scene":"x","p":"#ff0000"})", Json("#ff0000"), Json("#ff0000")},
        {ValueType::Int, "5", R"({"scene":"x","p":7.0})", Json(7), Json(7)},
        {ValueType::Int, "5", R"({"scene":"x","p":7.5})", std::nullopt, Json(5)},
        {ValueType::Int, "5", R"({"scene":"x","p":true})", std::nullopt, Json(5)},
        {ValueType::Int, nullptr, R"({"scene":"x"})", std::nullopt, std::nullopt},
        {ValueType::Int, R"("5")", R"({"scene":"x"})", std::nullopt, std::nullopt},
        {ValueType::ColorList, R"(["#000000"])", R"({"scene":"x","p":["#FF0000","blue"]})",
         Json::parse(R"(["#FF0000","blue"])"), Json::parse(R"(["#FF0000","blue"])")},
        {ValueType::ColorList, R"(["#000000"])", R"({"scene":"x","p":["#FF0000",1]})", std::nullopt,
         Json::parse(R"(["#000000"])")},
    };
    // The parameter type is known at run time, but the readers need a C++ type as a template
    // argument. The switch picks it and passes a dummy value, whose type the generic lambdas below
    // recover with decltype. The result becomes JSON again, so one table can hold integers, texts
    // and lists.
    const auto read = [](ValueType type, const auto& reader) -> std::optional<Json> {
        switch (type) {
        case ValueType::Int: {
            const std::optional<qint64> value = reader(qint64());
            return value ? std::optional<Json>(Json(*value)) : std::nullopt;
        }
        case ValueType::ColorList: {
            const std::optional<QStringList> value = reader(QStringList());
            return value ? SceneValue(QVariant(*value)).toJson() : std::nullopt;
        }
        // Colour is the one remaining type in the table, and it is read as its text, so the stored
        // case is kept: "#ff0000" stays lower-case.
        default: {
            const std::optional<QString> value = reader(QString());
            return value ? std::optional<Json>(Json(JsonCoding::toStdString(*value))) : std::nullopt;
        }
        }
    };
    for (const auto& c : cases) {
        const SceneParameterConfig description = config(c.type, "p", c.defaultJson);
        const std::unique_ptr<LightScene> scene = scriptScene(c.storedJson);
        // Taken from the same scene, so both reads start from the same stored values and a
        // difference comes from the reading alone.
        const QVariantMap plain = scene->sceneParametersForJavascript();
        const auto typed = [&](auto wanted) {
            return SceneParameterValues::parameterValue<decltype(wanted)>(*scene, description);
        };
        const auto orDefault = [&](auto wanted) {
            return SceneParameterValues::valueOrDefaultFromConfig<decltype(wanted)>(description, plain);
        };
        EXPECT_EQ(read(c.type, typed), c.typed) << c.storedJson;
        EXPECT_EQ(read(c.type, orDefault), c.orDefault) << c.storedJson;
    }
}

TEST(SceneParameterValuesTest, ReadFromPlainMapTakesBoxedEntries)
{
    // The entry is a SceneValue inside a QVariant and must be unwrapped first. The default of 9
    // differs from the stored 3, so a read that fails to unwrap and falls back is noticed.
    const QVariantMap plain{{QStringLiteral("speed"), QVariant::fromValue(SceneValue(Json(3)))}};
    EXPECT_EQ(SceneParameterValues::valueOrDefaultFromConfig<qint64>(config(ValueType::Int, "speed", "9"), plain), 3);
    // A whole number handed over from the script engine is a double.
    const QVariantMap fromEngine{{QStringLiteral("speed"), QVariant(4.0)}};
    // No default is given here, so a double that is not accepted as a whole number would give
    // nothing instead of a misleading match.
    EXPECT_EQ(SceneParameterValues::valueOrDefaultFromConfig<qint64>(config(ValueType::Int, "speed"), fromEngine), 4);
}

// A value set on a scene without parameters makes it a script scene named by its own id, as its plain form names
// it, instead of parameters without "scene" that read as a classic scene and fail validation.
TEST(SceneParameterValuesTest, SettingAValueOnASceneWithoutParametersKeepsTheSceneEntry)
{
    LogCapture capture;
    const std::unique_ptr<LightScene> scene = classicScene();
    // Connected before the write, since a spy counts only what is emitted after it was made.
    QSignalSpy changes(scene.get(), &LightScene::sceneParametersChanged);

    EXPECT_TRUE(SceneParameterValues::setParameterValue(*scene, SceneValue(Json(5)), config(ValueType::Int, "speed")));

    // One notification for the value and the added "scene" entry together, so an observer is not
    // told of a half-filled state in between.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(scene->sceneParameters(), sceneParametersFromJson(R"({"scene":"id-1","speed":5})"));
    EXPECT_TRUE(scene->isJavascriptScene());
    EXPECT_EQ(scene->sceneParametersForJavascript(),
              (QVariantMap{{QStringLiteral("scene"), QStringLiteral("id-1")}, {QStringLiteral("speed"), 5}}));
    EXPECT_TRUE(capture.lines().empty());

    // Parameters that lost their identifier get the scene's id back; a present identifier is kept.
    scene->setSceneParameters(sceneParametersFromJson(R"({"scene":4})"));
    // The number 4 under "scene" is no identifier, so it is replaced by the scene's id along with
    // storing the value.
    EXPECT_TRUE(SceneParameterValues::setParameterValue(*scene, SceneValue(Json(6)), config(ValueType::Int, "speed")));
    EXPECT_EQ(scene->sceneParameters(), sceneParametersFromJson(R"({"scene":"id-1","speed":6})"));
    // The script identifier "comet" differs from the id "id-1", so overwriting it by mistake would
    // show, and "tail" shows that entries of other parameters are left alone.
    const std::unique_ptr<LightScene> comet = scriptScene(R"({"scene":"comet","speed":1,"tail":2})");
    EXPECT_TRUE(SceneParameterValues::setParameterValue(*comet, SceneValue(Json(9)), config(ValueType::Int, "speed")));
    EXPECT_EQ(comet->sceneParameters(), sceneParametersFromJson(R"({"scene":"comet","speed":9,"tail":2})"));
}

TEST(SceneParameterValuesTest, StoresEveryTypeThatHasAValue)
{
    // The flag decides three things at once: the return value, whether the change is announced,
    // and whether the entry exists afterwards. A whole number written as -5.0 counts as an
    // integer. Lists of colours are checked only for being lists of texts, so an entry that is no
    // colour and an empty list are both stored.
    struct {
        ValueType type;
        const char* valueJson;
        bool stored;
    } const cases[] = {
        {ValueType::Int, "5", true},
        {ValueType::Int, "-5.0", true},
        {ValueType::IntEnum, "2", true},
        {ValueType::String, R"("text")", true},
        {ValueType::String, R"("")", true},
        {ValueType::Color, R"("#a0B0c0")", true},
        {ValueType::ColorList, R"(["#FF0000","not a colour"])", true},
        {ValueType::ColorList, "[]", true},
        // A hint only shows its title and a list of integers has no editor: nothing is stored for either.
        {ValueType::Hint, "5", false},
        {ValueType::IntList, "[1,2]", false},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<LightScene> scene = scriptScene(R"({"scene":"x"})");
        QSignalSpy changes(scene.get(), &LightScene::sceneParametersChanged);
        const SceneValue value(parsed(c.valueJson));
        EXPECT_EQ(SceneParameterValues::setParameterValue(*scene, value, config(c.type, "p")), c.stored) << c.valueJson;
        EXPECT_EQ(changes.count(), c.stored ? 1 : 0) << c.valueJson;
        const SceneParameters& stored = *scene->sceneParameters();
        EXPECT_EQ(stored.contains(QStringLiteral("p")), c.stored) << c.valueJson;
        // Looked up only where a value was expected, because there is no entry to read for a hint
        // or a list of integers.
        if (c.stored) {
            EXPECT_EQ(stored.at(QStringLiteral("p")), value) << c.valueJson;
        }
    }
}

TEST(SceneParameterValuesTest, RefusesValuesThatDoNotFitTheTypeAndLogsThem)
{
    // Stricter than the lists above: a single colour must be "#" and six hexadecimal digits, so
    // the name "red" and the five digits of "#12345" are refused. One entry that is not a text is
    // enough to refuse a whole list.
    struct {
        ValueType type;
        const char* valueJson;
    } const cases[] = {
        {ValueType::Int, R"("5")"},
        {ValueType::Int, "2.5"},
        {ValueType::Int, "true"},
        {ValueType::IntEnum, "null"},
        {ValueType::String, "5"},
        {ValueType::Color, R"("red")"},
        {ValueType::Color, R"("#12345")"},
        {ValueType::Color, R"(["#FF0000"])"},
        {ValueType::ColorList, R"("#FF0000")"},
        {ValueType::ColorList, R"(["#FF0000",1])"},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        // The parameter already has a value, so the comparison below catches a refused write that
        // overwrites the entry as well as one that removes it.
        const std::unique_ptr<LightScene> scene = scriptScene(R"({"scene":"x","p":"before"})");
        EXPECT_FALSE(
            SceneParameterValues::setParameterValue(*scene, SceneValue(parsed(c.valueJson)), config(c.type, "p")))
            << c.valueJson;
        EXPECT_EQ(scene->sceneParameters(), sceneParametersFromJson(R"({"scene":"x","p":"before"})")) << c.valueJson;
        // Ends the test on any other count, as the next check reads the first line.
        ASSERT_EQ(capture.lines().size(), 1u) << c.valueJson;
        // The message names the type by its raw value, so an "int_enum" row expects: does not fit
        // the int_enum parameter "p".
        EXPECT_TRUE(capture.lines().front().message.contains(
            QStringLiteral("does not fit the %1 parameter \"p\"").arg(SceneParameterConfig::rawValue(c.type))))
            << capture.lines().front().message.toStdString();
    }
}

TEST(SceneParameterValuesTest, ColoursOfColourParameters)
{
    // Of the four list entries, those at 0 and 2 are colours; "red" and the five-digit "#12345"
    // are not.
    const std::unique_ptr<LightScene> scene =
        scriptScene(R"({"scene":"x","list":["#FF0000","red","#00ff00","#12345"],"one":"#00FF00","bad":"green"})");
    const SceneParameterConfig list = config(ValueType::ColorList, "list");

    // Entries that are no colour are left out, so four stored entries give two colours, and the
    // lower-case "#00ff00" comes back in upper case.
    EXPECT_EQ(hexStrings(SceneParameterValues::colorsForParameterConfig(*scene, list)),
              (QStringList{QStringLiteral("#FF0000"), QStringLiteral("#00FF00")}));
    // An index counts stored entries, not the filtered colours above: green is at 2 here but
    // second in that list. Never use a position from one accessor as an index for the other.
    // Entries that are no colour and indexes outside 0 to 3 both give nothing.
    struct {
        qsizetype index;
        const char* colour; // nullptr: none
    } const entries[] = {{-1, nullptr}, {0, "#FF0000"}, {1, nullptr}, {2, "#00FF00"}, {3, nullptr}, {4, nullptr}};
    for (const auto& entry : entries) {
        const std::optional<QColor> colour =
            SceneParameterValues::colorAtIndexForParameterConfig(*scene, entry.index, list);
        EXPECT_EQ(colour ? std::optional<QString>(ColourHelpers::hexString(*colour)) : std::nullopt,
                  entry.colour ? std::optional<QString>(QLatin1String(entry.colour)) : std::nullopt)
            << entry.index;
    }

    EXPECT_EQ(SceneParameterValues::colorForParameterConfig(*scene, config(ValueType::Color, "one")),
              QColor(Qt::green));
    // QColor itself knows the name "green", but parameters accept the hexadecimal form alone.
    EXPECT_EQ(SceneParameterValues::colorForParameterConfig(*scene, config(ValueType::Color, "bad")), std::nullopt);
    EXPECT_EQ(SceneParameterValues::colorForParameterConfig(*scene, config(ValueType::Color, "unset", R"("#0000FF")")),
              QColor(Qt::blue));

    // Each accessor answers only for its own type, and a list without a single colour gives none.
    EXPECT_FALSE(SceneParameterValues::colorForParameterConfig(*scene, config(ValueType::String, "one")));
    EXPECT_FALSE(SceneParameterValues::colorsForParameterConfig(*scene, config(ValueType::Color, "list")));
    // The stored list has a colour at index 0, so it is the description's type that makes this
    // answer nothing.
    EXPECT_FALSE(SceneParameterValues::colorAtIndexForParameterConfig(*scene, 0, config(ValueType::IntList, "list")));
    // The default is a list of texts and so fits the type, but neither entry is a colour. The
    // answer is no list, not an empty one.
    EXPECT_FALSE(SceneParameterValues::colorsForParameterConfig(
        *scene, config(ValueType::ColorList, "unset", R"(["white","#GG0000"])")));
    EXPECT_FALSE(SceneParameterValues::colorsForParameterConfig(*scene, config(ValueType::ColorList, "unset")));
}

TEST(SceneParameterValuesTest, ColoursFromParametersPreferTheScriptsOwnColours)
{
    // The list has one real colour and the text "no", which must be dropped from the result.
    const QVariantMap plain{{QStringLiteral("scene"), QStringLiteral("x")},
                            {QStringLiteral("one"), QStringLiteral("#0000FF")},
                            {QStringLiteral("list"), QStringList{QStringLiteral("#FF0000"), QStringLiteral("no")}},
                            {QStringLiteral("speed"), 3}};
    // The expected colours are those of "list", then "one", then the default of "unset", which has
    // no entry in the map. The integer parameter between them adds nothing.
    const QList<SceneParameterConfig> configs{config(ValueType::ColorList, "list"), config(ValueType::Int, "speed"),
                                              config(ValueType::Color, "one"),
                                              config(ValueType::Color, "unset", R"("#FFFFFF")")};
    const QStringList fromParameters{QStringLiteral("#FF0000"), QStringLiteral("#0000FF"), QStringLiteral("#FFFFFF")};
    // The script's own colours replace those of the parameters as soon as one of them is valid:
    // "cyan" is dropped and "#00ffff" alone is shown. An absent list, an empty one, or one without
    // a valid colour falls back to the parameters.
    struct {
        std::optional<QStringList> sceneColors;
        QStringList shown;
    } const cases[] = {
        {std::nullopt, fromParameters},
        {QStringList(), fromParameters},
        {QStringList{QStringLiteral("#12"), QStringLiteral("cyan")}, fromParameters},
        {QStringList{QStringLiteral("cyan"), QStringLiteral("#00ffff")}, {QStringLiteral("#00FFFF")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexStrings(SceneParameterValues::colorsFromParameters(plain, configs, c.sceneColors)), c.shown)
            << c.sceneColors.value_or(QStringList()).join(QLatin1Char(',')).toStdString();
    }
    // When neither source has a colour the result is empty: first a lone integer parameter, then
    // no parameters and an invalid text.
    EXPECT_FALSE(SceneParameterValues::colorsFromParameters(plain, {config(ValueType::Int, "speed")}, std::nullopt));
    EXPECT_FALSE(SceneParameterValues::colorsFromParameters(plain, {}, QStringList{QStringLiteral("no")}));
}

TEST(SceneParameterValuesTest, ReplacesOneColourOfAList)
{
    const SceneParameterConfig list = config(ValueType::ColorList, "list");
    // The list mixes a dark red with a text that is no colour, so the same scene serves for both
    // ways of handling brightness.
    const std::unique_ptr<LightScene> scene = scriptScene(R"({"scene":"x","list":["#800000","blue"]})");

    // An index equal to the count is outside the list.
    EXPECT_FALSE(SceneParameterValues::replaceParameterColor(*scene, 2, QColor(Qt::green), false, list));
    EXPECT_FALSE(SceneParameterValues::replaceParameterColor(*scene, -1, QColor(Qt::green), false, list));
    // The entry that is no colour has no brightness to keep.
    EXPECT_FALSE(SceneParameterValues::replaceParameterColor(*scene, 1, QColor(Qt::green), true, list));
    EXPECT_FALSE(SceneParameterValues::replaceParameterColor(*scene, 0, QColor(Qt::green), false,
                                                             config(ValueType::Color, "list")));
    // A default-constructed QColor is invalid and has no text form to store.
    EXPECT_FALSE(SceneParameterValues::replaceParameterColor(*scene, 0, QColor(), false, list));
    // Checked once for the five refusals above: none of them may have touched the list.
    EXPECT_EQ(scene->sceneParameters(), sceneParametersFromJson(R"({"scene":"x","list":["#800000","blue"]})"));

    // The same entry that was refused above can be replaced when no brightness has to be kept, so
    // a bad entry can be repaired. The new colour is written with upper-case digits.
    EXPECT_TRUE(SceneParameterValues::replaceParameterColor(*scene, 1, QColor::fromRgb(0xab, 0xcd, 0xef), false, list));
    EXPECT_EQ(scene->sceneParameters(), sceneParametersFromJson(R"({"scene":"x","list":["#800000","#ABCDEF"]})"));
    // Bright green in place of a dark red keeps the red's brightness.
    EXPECT_TRUE(SceneParameterValues::replaceParameterColor(*scene, 0, QColor(Qt::green), true, list));
    // The strongest channel of #800000 is 0x80, so full green #00FF00 is scaled down to #008000.
    // The entry at 1 keeps the colour from the previous step.
    EXPECT_EQ(scene->sceneParameters(), sceneParametersFromJson(R"({"scene":"x","list":["#008000","#ABCDEF"]})"));

    // Without a stored list the default is edited and stored; without either there is nothing to replace.
    const std::unique_ptr<LightScene> fresh = classicScene();
    EXPECT_FALSE(SceneParameterValues::replaceParameterColor(*fresh, 0, QColor(Qt::green), false, list));
    // The whole default list is stored, not just the changed entry: index 1 turns from blue to
    // green and the red at 0 is written along with it. The scene had no parameters, so its id is
    // added under "scene" as with any other stored value.
    EXPECT_TRUE(SceneParameterValues::replaceParameterColor(
        *fresh, 1, QColor(Qt::green), false, config(ValueType::ColorList, "list", R"(["#FF0000","#0000FF"])")));
    EXPECT_EQ(fresh->sceneParameters(), sceneParametersFromJson(R"({"scene":"id-1","list":["#FF0000","#00FF00"]})"));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
