/*
 * Checks how a script's parameter description becomes a SceneParameterConfig, and the conversions
 * between raw texts, units, numbers and their shown form. JSON text passes through description()
 * into the variant map that fromConfig() takes, and the resulting accessors are compared with a
 * table row. Logging is checked too: the table of accepted descriptions must leave the log empty,
 * while a refused one must leave a single line with its reason. The rows print their input on
 * failure, since a loop would otherwise not tell which one broke.
 */
#include "scenes/parameters/SceneParameterConfig.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
namespace LUMIDOCK_UNITY_ID {

using ValueType = SceneParameterConfig::ValueType;
using Unit = SceneParameterConfig::Unit;

// A description as the script engine hands it over: JSON integers arrive as integers, 2.0 as a double.
QVariantMap description(const char* json)
{
    // The parse result is dereferenced unchecked, so a row must hold valid JSON. Going through
    // SceneValue keeps 2 and 2.0 apart as integer and double, which the rows about limits and
    // "hidden" depend on.
    return SceneValue(*JsonCoding::parse(QByteArray(json))).unwrappedValue().toMap();
}

TEST(SceneParameterConfigTest, ReadsDescriptions)
{
    // An empty optional is an expectation too: the member must be absent, not zero. An unusable
    // optional member is dropped without refusing the description, so unit "s" gives no unit and a
    // "min" of 1e300, beyond 64 bits, gives no limit instead of a clamped one. "hidden" holds for
    // true, 1 and 1.0, but not for 2 or "yes".
    struct {
        const char* json;
        ValueType type;
        std::optional<qint64> min;
        std::optional<qint64> max;
        std::optional<Unit> unit;
        bool hidden;
    } const cases[] = {
        {R"({"type":"int","name":"speed","title":"Speed","min":1,"max":10,"default":5})", ValueType::Int, 1, 10,
         std::nullopt, false},
        // A list of colours holds six at the most; other types keep their limit, and "min" is never changed.
        {R"({"type":"color_list","name":"c","title":"C","max":8,"min":9})", ValueType::ColorList, 9, 6, std::nullopt,
         false},
        {R"({"type":"color_list","name":"c","title":"C","max":6})", ValueType::ColorList, std::nullopt, 6, std::nullopt,
         false},
        {R"({"type":"color_list","name":"c","title":"C","max":3})", ValueType::ColorList, std::nullopt, 3, std::nullopt,
         false},
        {R"({"type":"color_list","name":"c","title":"C"})", ValueType::ColorList, std::nullopt, std::nullopt,
         std::nullopt, false},
        {R"({"type":"int","name":"a","title":"A","max":8})", ValueType::Int, std::nullopt, 8, std::nullopt, false},
        // Limits are whole numbers; the engine's 2.0 is one, 2.5, a text or a Boolean is none.
        {R"({"type":"int","name":"a","title":"A","min":2.0,"max":2.5})", ValueType::Int, 2, std::nullopt, std::nullopt,
         false},
        {R"({"type":"int","name":"a","title":"A","min":"2","max":true})", ValueType::Int, std::nullopt, std::nullopt,
         std::nullopt, false},
        {R"({"type":"int","name":"a","title":"A","min":1e300,"max":-5})", ValueType::Int, std::nullopt, -5,
         std::nullopt, false},
        {R"({"type":"int","name":"a","title":"A","unit":"ms","hidden":true})", ValueType::Int, std::nullopt,
         std::nullopt, Unit::Ms, true},
        {R"({"type":"int","name":"a","title":"A","unit":"s","hidden":"yes"})", ValueType::Int, std::nullopt,
         std::nullopt, std::nullopt, false},
        {R"({"type":"int","name":"a","title":"A","unit":5,"hidden":1})", ValueType::Int, std::nullopt, std::nullopt,
         std::nullopt, true},
        {R"({"type":"int","name":"a","title":"A","hidden":1.0})", ValueType::Int, std::nullopt, std::nullopt,
         std::nullopt, true},
        {R"({"type":"int","name":"a","title":"A","hidden":2})", ValueType::Int, std::nullopt, std::nullopt,
         std::nullopt, false},
        {R"({"type":"hint","name":"","title":"Only a title","extra":[1,2]})", ValueType::Hint, std::nullopt,
         std::nullopt, std::nullopt, false},
        {R"({"type":"int_list","name":"l","title":"L"})", ValueType::IntList, std::nullopt, std::nullopt, std::nullopt,
         false},
        {R"({"type":"string","name":"s","title":"S"})", ValueType::String, std::nullopt, std::nullopt, std::nullopt,
         false},
        {R"({"type":"color","name":"c","title":"C","max":9})", ValueType::Color, std::nullopt, 9, std::nullopt, false},
    };
    // One capture spans the whole table, so a line logged for any row fails the check after the
    // loop. Dropped members, unknown extra members and a lowered "max" must therefore all stay
    // silent.
    LogCapture capture;
    for (const auto& c : cases) {
        const std::optional<SceneParameterConfig> config = SceneParameterConfig::fromConfig(description(c.json));
        // An assertion that ends the test, because the lines below dereference the optional.
        ASSERT_TRUE(config) << c.json;
        EXPECT_EQ(config->type(), c.type) << c.json;
        EXPECT_EQ(config->min(), c.min) << c.json;
        EXPECT_EQ(config->max(), c.max) << c.json;
        EXPECT_EQ(config->unit(), c.unit) << c.json;
        EXPECT_EQ(config->hidden(), c.hidden) << c.json;
    }
    EXPECT_TRUE(capture.lines().empty());
}

TEST(SceneParameterConfigTest, KeepsTextsDefaultChoicesAndInfo)
{
    // The default is an array although the type is a choice of integers: it is kept as it came,
    // down to the nested null, and not checked against the type here. The keys of "values" stay
    // texts, so the choice -2 is looked up as "-2".
    const std::optional<SceneParameterConfig> choices = SceneParameterConfig::fromConfig(description(
        R"({"type":"int_enum","name":"mode","title":"Mode","default":[1,{"a":null}],"values":{"1":"Slow","-2":"Fast"},
            "info":"How it moves"})"));
    ASSERT_TRUE(choices);
    EXPECT_EQ(choices->name(), QStringLiteral("mode"));
    EXPECT_EQ(choices->title(), QStringLiteral("Mode"));
    ASSERT_TRUE(choices->defaultValue());
    EXPECT_EQ(choices->defaultValue()->value(), Json::parse(R"([1,{"a":null}])"));
    ASSERT_TRUE(choices->values());
    EXPECT_EQ(choices->values()->value(QStringLiteral("-2")).toString(), QStringLiteral("Fast"));
    EXPECT_EQ(choices->info(), QStringLiteral("How it moves"));

    // Members of the wrong kind are absent; a default of null is still a default.
    const std::optional<SceneParameterConfig> odd = SceneParameterConfig::fromConfig(
        description(R"({"type":"int_enum","name":"m","title":"M","default":null,"values":[1,2],"info":5})"));
    ASSERT_TRUE(odd);
    ASSERT_TRUE(odd->defaultValue());
    // The optional is filled and holds a JSON null. Code that asks whether there is a default must
    // test the optional, not the value inside it.
    EXPECT_TRUE(odd->defaultValue()->value().is_null());
    EXPECT_FALSE(odd->values());
    EXPECT_FALSE(odd->info());
    // The counterpart to the null above: with no "default" member at all the optional itself is
    // empty.
    EXPECT_FALSE(
        SceneParameterConfig::fromConfig(description(R"({"type":"int","name":"a","title":"A"})"))->defaultValue());
}

TEST(SceneParameterConfigTest, RejectsDescriptionsWithoutTypeNameOrTitleAndLogsWhy)
{
    // The type is judged before the name and title: an empty object lacks all three, yet the
    // expected reason speaks of "type" alone. Type names match by case, so "Int" is refused like
    // "slider". The name "scene" is refused because stored parameters keep the script's identifier
    // under that key.
    struct {
        const char* json;
        const char* reason;
    } const cases[] = {
        {R"({"type":"slider","name":"a","title":"A"})", "\"type\" is missing or no parameter type"},
        {R"({"type":"Int","name":"a","title":"A"})", "\"type\" is missing or no parameter type"},
        {R"({"type":5,"name":"a","title":"A"})", "\"type\" is missing or no parameter type"},
        {R"({"name":"a","title":"A"})", "\"type\" is missing or no parameter type"},
        {R"({})", "\"type\" is missing or no parameter type"},
        {R"({"type":"int","title":"A"})", "\"name\" is missing or not a text"},
        {R"({"type":"int","name":7,"title":"A"})", "\"name\" is missing or not a text"},
        {R"({"type":"int","name":"a","title":null})", "\"title\" is missing or not a text"},
        {R"({"type":"int","name":"scene","title":"A"})", "\"name\" is \"scene\", a key reserved for the scene"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each row, so the count of one below belongs to this description
        // alone.
        LogCapture capture;
        EXPECT_FALSE(SceneParameterConfig::fromConfig(description(c.json))) << c.json;
        // Ends the test if the count is wrong, since front() on an empty list would be undefined.
        ASSERT_EQ(capture.lines().size(), 1u) << c.json;
        const LogCapture::Line line = capture.lines().front();
        EXPECT_EQ(line.category, LogCategory::UserInterface);
        EXPECT_EQ(line.level, LogLevel::Error);
        // The message is compared at its start and its end. The description printed between them
        // is left out, so its exact formatting can change without breaking this test.
        EXPECT_TRUE(line.message.startsWith(QStringLiteral("init(config:): can not use invalid parameter config {")))
            << line.message.toStdString();
        EXPECT_TRUE(line.message.endsWith(QStringLiteral("(%1)").arg(QLatin1String(c.reason))))
            << line.message.toStdString();
    }
}

TEST(SceneParameterConfigTest, ValueTypesAndUnitsByRawValue)
{
    // Each pair is checked in both directions, so a raw text that is changed for reading but not
    // for writing fails here.
    const std::pair<ValueType, const char*> types[] = {
        {ValueType::Int, "int"},          {ValueType::IntList, "int_list"},
        {ValueType::Color, "color"},      {ValueType::ColorList, "color_list"},
        {ValueType::IntEnum, "int_enum"}, {ValueType::Hint, "hint"},
        {ValueType::String, "string"},
    };
    for (const auto& [type, raw] : types) {
        EXPECT_EQ(SceneParameterConfig::valueTypeFromRawValue(QLatin1String(raw)), type) << raw;
        EXPECT_EQ(SceneParameterConfig::rawValue(type), QLatin1String(raw));
    }
    // Matching is exact: other case, a trailing space or an empty text gives no type.
    for (const char* other : {"", "INT", "int ", "colour"}) {
        EXPECT_FALSE(SceneParameterConfig::valueTypeFromRawValue(QLatin1String(other))) << other;
    }
    EXPECT_EQ(SceneParameterConfig::unitFromRawValue(QStringLiteral("ms")), Unit::Ms);
    EXPECT_FALSE(SceneParameterConfig::unitFromRawValue(QStringLiteral("MS")));
}

TEST(SceneParameterConfigTest, BuiltFromFieldsLimitsColourListsAndRefusesTheSceneKey)
{
    // The constructor applies the same limit as fromConfig(): 100 becomes maxColorListElements for
    // a list of colours, while a list of integers keeps its 100.
    EXPECT_EQ(SceneParameterConfig({.type = ValueType::ColorList, .name = QStringLiteral("c"), .max = 100}).max(),
              SceneParameterConfig::maxColorListElements);
    EXPECT_EQ(SceneParameterConfig({.type = ValueType::IntList, .name = QStringLiteral("l"), .max = 100}).max(), 100);
    // The threadsafe style runs the test binary anew for the dying child instead of carrying on
    // from a plain fork, which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Building from fields has no way to answer "no config", so the reserved name ends the process
    // here, where fromConfig() logs and returns nothing.
    EXPECT_DEATH(SceneParameterConfig({.name = QStringLiteral("scene")}), "reserved for the scene");
}

TEST(SceneParameterConfigTest, FormatsValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Without a unit the fraction is cut towards zero, so -7.9 shows as -7. Milliseconds below
    // 1000 show as seconds with one rounded decimal, so 999 gives "1.0s"; from 1000 on they show
    // as whole seconds cut down, so 2999 gives "2s". NaN, infinities and numbers as large as 1e30
    // give an empty text.
    struct {
        double value;
        std::optional<Unit> unit;
        const char* shown;
    } const cases[] = {
        {7.9, std::nullopt, "7"}, {-7.9, std::nullopt, "-7"}, {0, std::nullopt, "0"},    {500, Unit::Ms, "0.5s"},
        {0, Unit::Ms, "0.0s"},    {999, Unit::Ms, "1.0s"},    {1000, Unit::Ms, "1s"},    {1500, Unit::Ms, "1s"},
        {2999, Unit::Ms, "2s"},   {10500, Unit::Ms, "10s"},   {-500, Unit::Ms, "-0.5s"}, {nan, std::nullopt, ""},
        {infinity, Unit::Ms, ""}, {-infinity, Unit::Ms, ""},  {1e30, std::nullopt, ""},  {1e30, Unit::Ms, ""},
        {nan, Unit::Ms, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SceneParameterConfig::formatValue(c.value, c.unit), QLatin1String(c.shown)) << c.value;
    }
}

TEST(SceneParameterConfigTest, ReadsChoiceIntegersFromAnyValue)
{
    // Texts must consist of ASCII digits with at most one sign, so "4.0" and " 4" give nothing,
    // yet a double is cut towards zero and 3.9 gives 3. That is looser than the limits of a
    // description, where 2.5 counts as none. Values beyond qint64 give nothing instead of
    // wrapping: one above the maximum fails as text, and so does the largest qulonglong. A Boolean
    // is not taken as 0 or 1.
    struct {
        QVariant value;
        std::optional<qint64> integer;
    } const cases[] = {
        {QStringLiteral("42"), 42},
        {QStringLiteral("-7"), -7},
        {QStringLiteral("+3"), 3},
        {QStringLiteral("007"), 7},
        {QStringLiteral("9223372036854775807"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("9223372036854775808"), std::nullopt},
        {QStringLiteral(" 4"), std::nullopt},
        {QStringLiteral("4 "), std::nullopt},
        {QStringLiteral("4.0"), std::nullopt},
        {QStringLiteral("+"), std::nullopt},
        {QStringLiteral("-"), std::nullopt},
        {QStringLiteral("+-1"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("x1"), std::nullopt},
        {QString::fromUtf8("\xd9\xa3"), std::nullopt}, // an Arabic-Indic digit three
        {QVariant(3.9), 3},
        {QVariant(-3.9), -3},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
        {QVariant(1e300), std::nullopt},
        {QVariant(5), 5},
        {QVariant(std::numeric_limits<qulonglong>::max()), std::nullopt},
        {QVariant(true), std::nullopt},
        {QVariant(QVariantList{1}), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SceneParameterConfig::integerFromAny(c.value), c.integer) << c.value.toString().toStdString();
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
