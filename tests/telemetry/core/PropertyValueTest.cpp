#include "telemetry/core/PropertyValue.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

namespace {

using Date = PropertyValue::Date;

Date secondsAfter1970(double seconds)
{
    return Date(std::chrono::duration<double>(seconds));
}

std::string written(const Json& json)
{
    return json.dump();
}

QString repeated(const char* piece, int count)
{
    return QString::fromUtf8(piece).repeated(count);
}

// count members "k0", "k1", ... holding the given value.
PropertyValue::Dictionary manyKeys(int count, const PropertyValue& value)
{
    PropertyValue::Dictionary map;
    for (int i = 0; i < count; ++i) {
        map.emplace(QStringLiteral("k%1").arg(i), value);
    }
    return map;
}

PropertyValue::Array repeatedElements(int count, const PropertyValue& value)
{
    return PropertyValue::Array(static_cast<std::size_t>(count), value);
}

// Standard strings, so that a failed comparison shows the texts.
std::vector<std::string> texts(const QStringList& list)
{
    std::vector<std::string> result;
    for (const QString& text : list) {
        result.push_back(text.toStdString());
    }
    return result;
}

std::vector<std::string> descriptions(const PropertyValue::ValidationResult& result)
{
    QStringList list;
    for (const auto& error : result.errors) {
        list.append(error.description());
    }
    return texts(list);
}

// A property map of one property "k", a list of short texts, whose compact JSON takes exactly the given size. Each
// text of 100 letters takes 103 bytes with its quotes and comma, so the last text is left between 90 and 193 long.
PropertyMap mapOfSize(int bytes)
{
    PropertyValue::Array elements = repeatedElements((bytes - 100) / 103, QString(100, QLatin1Char('x')));
    elements.emplace_back(QString());
    const int base =
        static_cast<int>(JsonCoding::dumpString(Json{{"k", PropertyValue(elements).toMixpanelJSON()}}).size());
    elements.back() = QString(bytes - base, QLatin1Char('y'));
    return {{QStringLiteral("k"), PropertyValue(elements)}};
}

TEST(PropertyValueTest, LiteralsMakeTheirKinds)
{
    const struct {
        PropertyValue value;
        PropertyValue::Kind kind;
    } cases[] = {
        {"text", PropertyValue::Kind::String},
        {'c', PropertyValue::Kind::String},
        {QChar(0x00e9), PropertyValue::Kind::String},
        {42, PropertyValue::Kind::Int},
        {qint64{1} << 40, PropertyValue::Kind::Int},
        {2.5, PropertyValue::Kind::Double},
        {true, PropertyValue::Kind::Bool},
        {secondsAfter1970(1), PropertyValue::Kind::Date},
        {PropertyValue::array({1, "a"}), PropertyValue::Kind::Array},
        {PropertyValue::dictionary({{QStringLiteral("a"), 1}}), PropertyValue::Kind::Dictionary},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(entry.value.kind(), entry.kind) << written(entry.value.encoded());
    }
    EXPECT_EQ(*PropertyValue('c').asString(), QStringLiteral("c"));
    EXPECT_EQ(PropertyValue(qint64{1} << 40).asInt(), qint64{1} << 40);
}

TEST(PropertyValueTest, CodedFormIsWrittenAndReadBack)
{
    const struct {
        PropertyValue value;
        const char* coded;
    } cases[] = {
        {"hé", R"({"type":"string","value":"hé"})"},
        {5, R"({"type":"int","value":5})"},
        {-9223372036854775807LL - 1, R"({"type":"int","value":-9223372036854775808})"},
        {3.14159, R"({"type":"double","value":3.14159})"},
        {false, R"({"type":"bool","value":false})"},
        {secondsAfter1970(978307200.5), R"({"type":"date","value":0.5})"},
        {secondsAfter1970(100), R"({"type":"date","value":-978307100.0})"},
        {PropertyValue::array({1, true}),
         R"({"type":"array","value":[{"type":"int","value":1},{"type":"bool","value":true}]})"},
        {PropertyValue::dictionary({{QStringLiteral("a"), PropertyValue::array({})}}),
         R"({"type":"dictionary","value":{"a":{"type":"array","value":[]}}})"},
        {std::numeric_limits<double>::infinity(), R"({"type":"double","value":"Infinity"})"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(written(entry.value.encoded()), entry.coded);
        QString error;
        const std::optional<PropertyValue> read = PropertyValue::decoded(Json::parse(entry.coded), &error);
        ASSERT_TRUE(read.has_value()) << entry.coded << ": " << error.toStdString();
        EXPECT_EQ(*read, entry.value) << entry.coded;
    }

    // NaN equals nothing, not even itself, so its round trip is checked by kind.
    const auto nan = PropertyValue::decoded(PropertyValue(std::nan("")).encoded());
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan->asDouble()));
}

// Stores hold dates counted from 2001; a date counted from 1970 must still read back equal, also where moving it from
// one epoch to the other and back does not give the same double (these three do not).
TEST(PropertyValueTest, DatesSurviveTheStores)
{
    for (const double seconds : {356315967.856, 355411417.3, 14893504.348}) {
        const PropertyValue date = secondsAfter1970(seconds);
        EXPECT_EQ(PropertyValue::decoded(date.encoded()), date) << written(date.encoded());
    }
}

TEST(PropertyValueTest, MalformedCodedFormsAreRefused)
{
    const char* cases[] = {
        R"({"type":"float","value":1})",
        R"({"type":"double","value":"1.5"})",
        R"({"type":"int","value":1.5})",
        R"({"type":"int","value":18446744073709551615})",
        R"({"type":"bool","value":1})",
        R"({"type":"string"})",
        R"({"value":1})",
        R"({"type":7,"value":1})",
        R"({"type":"array","value":[{"type":"int","value":1},{"type":"int"}]})",
        R"({"type":"dictionary","value":{"a":{"type":"date","value":"yesterday"}}})",
        R"([1,2])",
        R"("int")",
    };
    for (const char* coded : cases) {
        QString error;
        EXPECT_FALSE(PropertyValue::decoded(Json::parse(coded), &error).has_value()) << coded;
        EXPECT_FALSE(error.isEmpty()) << coded;
    }

    Json deep = PropertyValue(1).encoded();
    for (int i = 0; i < 300; ++i) {
        deep = Json{{"type", "array"}, {"value", Json::array({deep})}};
    }
    EXPECT_FALSE(PropertyValue::decoded(deep).has_value());
}

TEST(PropertyValueTest, JsonFormsOfSingleValues)
{
    const PropertyValue dateAt100 = secondsAfter1970(100);
    const struct {
        PropertyValue value;
        const char* json;
        const char* mixpanel;
    } cases[] = {
        {dateAt100, R"("1970-01-01T00:01:40Z")", "100"},
        {secondsAfter1970(100.9), R"("1970-01-01T00:01:40Z")", "100"},
        {secondsAfter1970(-0.5), R"("1969-12-31T23:59:59Z")", "0"},
        {3.14159, "3.14", "3.14"},
        {2.675, "2.67", "2.67"},
        {2.499999, "2.5", "2.5"},
        {-0.004, "-0.0", "-0.0"},
        {1e300, "1e+300", "1e+300"},
        {7, "7", "7"},
        {"a\"b", R"("a\"b")", R"("a\"b")"},
        {PropertyValue::array({true, dateAt100}), R"([true,"1970-01-01T00:01:40Z"])", "[true,100]"},
        {PropertyValue::dictionary({{QStringLiteral("at"), PropertyValue::array({dateAt100})}}),
         R"({"at":["1970-01-01T00:01:40Z"]})", R"({"at":[100]})"},
        // What no JSON number carries becomes null rather than ending the program.
        {std::numeric_limits<double>::infinity(), "null", "null"},
        {secondsAfter1970(std::nan("")), "null", "null"},
        {secondsAfter1970(1e19), "null", "null"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(written(entry.value.toJSON()), entry.json) << entry.json;
        EXPECT_EQ(written(entry.value.toMixpanelJSON()), entry.mixpanel) << entry.mixpanel;
    }
}

TEST(PropertyValueTest, EqualityAndHashingAreStructural)
{
    EXPECT_FALSE(PropertyValue(1) == PropertyValue(1.0));
    EXPECT_FALSE(PropertyValue(1) == PropertyValue(true));
    EXPECT_FALSE(PropertyValue("1") == PropertyValue(1));
    EXPECT_FALSE(PropertyValue::array({1, 2}) == PropertyValue::array({2, 1}));
    EXPECT_FALSE(PropertyValue::array({1}) == PropertyValue::array({1, 1}));

    const std::vector<std::pair<PropertyValue, PropertyValue>> equalPairs = {
        // A precomposed letter and the same letter with a combining accent.
        {QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301")},
        {0.0, -0.0},
        {secondsAfter1970(5), secondsAfter1970(5)},
        {PropertyValue::dictionary({{QStringLiteral("a"), 1}, {QStringLiteral("b"), PropertyValue::array({"x"})}}),
         PropertyValue::dictionary({{QStringLiteral("b"), PropertyValue::array({"x"})}, {QStringLiteral("a"), 1}})},
    };
    for (const auto& [left, right] : equalPairs) {
        EXPECT_TRUE(left == right) << written(left.encoded());
        EXPECT_EQ(left.hash(), right.hash()) << written(left.encoded());
    }

    // Maps whose entries would cancel out under a plain exclusive-or still differ.
    const std::unordered_set<PropertyValue> set = {
        PropertyValue::dictionary({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 1}}),
        PropertyValue::dictionary({{QStringLiteral("a"), 2}, {QStringLiteral("b"), 2}}),
        PropertyValue::dictionary({}),
        PropertyValue::array({}),
        PropertyValue(0),
        PropertyValue(false),
    };
    EXPECT_EQ(set.size(), 6u);
}

TEST(PropertyValueTest, AnyValueGivesPlainQtValues)
{
    const PropertyValue value = PropertyValue::dictionary({
        {QStringLiteral("list"), PropertyValue::array({1, 2.5, "x"})},
        {QStringLiteral("at"), secondsAfter1970(1.25)},
        {QStringLiteral("on"), true},
    });
    const QVariantMap expected = {
        {QStringLiteral("list"), QVariantList{qint64{1}, 2.5, QStringLiteral("x")}},
        {QStringLiteral("at"), QDateTime::fromMSecsSinceEpoch(1250, Qt::UTC)},
        {QStringLiteral("on"), true},
    };
    EXPECT_EQ(value.anyValue(), QVariant(expected));
}

TEST(PropertyValueTest, ValidationOfPropertyMaps)
{
    const PropertyValue deepObject = PropertyValue::dictionary(
        {{QStringLiteral("b"),
          PropertyValue::dictionary(
              {{QStringLiteral("c"),
                PropertyValue::dictionary({{QStringLiteral("d"), PropertyValue::dictionary({})}})}})}});
    const PropertyValue oneLevelLess = PropertyValue::dictionary(
        {{QStringLiteral("b"),
          PropertyValue::dictionary({{QStringLiteral("c"), PropertyValue::dictionary({{QStringLiteral("d"), 1}})}})}});
    PropertyValue::Dictionary wideObject = manyKeys(256, 1);
    wideObject.insert_or_assign(QStringLiteral("long"), repeated("x", 256));
    const PropertyValue object = PropertyValue::dictionary({{QStringLiteral("name"), "n"}});
    const PropertyValue text300 = repeated("t", 300);

    const struct {
        const char* name;
        PropertyMap properties;
        QStringList errors;
        QStringList warnings;
    } cases[] = {
        {"text of 255 bytes", {{QStringLiteral("s"), repeated("x", 255)}}, {}, {}},
        {"text of 256 bytes",
         {{QStringLiteral("s"), repeated("x", 256)}},
         {QStringLiteral("String too long at 's': max 255 bytes, got 256")},
         {}},
        {"128 two-byte letters",
         {{QStringLiteral("s"), repeated("\xc3\xa9", 128)}},
         {QStringLiteral("String too long at 's': max 255 bytes, got 256")},
         {}},
        {"objects four deep",
         {{QStringLiteral("a"), deepObject}},
         {QStringLiteral("Nesting too deep at 'a.b.c.d': max 3, got 4")},
         {}},
        {"objects three deep", {{QStringLiteral("a"), oneLevelLess}}, {}, {}},
        {"object of 256 keys, its members still checked",
         {{QStringLiteral("wide"), PropertyValue(wideObject)}},
         {QStringLiteral("Too many keys at 'wide': max 255, got 257"),
          QStringLiteral("String too long at 'wide.long': max 255 bytes, got 256")},
         {}},
        {"list of 51 objects",
         {{QStringLiteral("tags"), PropertyValue(repeatedElements(51, object))}},
         {},
         {QStringLiteral("List at 'tags' has 51 items, recommended max is 50")}},
        {"list of 50 objects", {{QStringLiteral("tags"), PropertyValue(repeatedElements(50, object))}}, {}, {}},
        {"list of 51 texts", {{QStringLiteral("tags"), PropertyValue(repeatedElements(51, "t"))}}, {}, {}},
        {"object inside a listed object",
         {{QStringLiteral("items"),
           PropertyValue::array({PropertyValue::dictionary({{QStringLiteral("x"), object}})})}},
         {QStringLiteral("Nested object in list at 'items[0].x': Mixpanel list of objects cannot contain nested "
                         "objects")},
         {}},
        {"list of objects inside a listed object",
         {{QStringLiteral("items"),
           PropertyValue::array(
               {1, PropertyValue::dictionary({{QStringLiteral("x"), PropertyValue::array({2, object})}})})}},
         {QStringLiteral("Nested object in list at 'items[1].x': Mixpanel list of objects cannot contain nested "
                         "objects")},
         {}},
        {"long member of a listed object",
         {{QStringLiteral("items"),
           PropertyValue::array({PropertyValue::dictionary({{QStringLiteral("y"), text300}})})}},
         {QStringLiteral("String too long at 'items[0].y': max 255 bytes, got 300")},
         {}},
        {"long text beside a listed object",
         {{QStringLiteral("items"), PropertyValue::array({object, text300})}},
         {},
         {}},
        {"long text in a list of texts",
         {{QStringLiteral("items"), PropertyValue::array({"a", text300})}},
         {QStringLiteral("String too long at 'items[1]': max 255 bytes, got 300")},
         {}},
        {"compact JSON of 8192 bytes", mapOfSize(8192), {}, {}},
        {"compact JSON of 8193 bytes",
         mapOfSize(8193),
         {QStringLiteral("Property size too large: max 8192 bytes, estimated 8193")},
         {}},
    };
    for (const auto& entry : cases) {
        const PropertyValue::ValidationResult result = PropertyValue::validateForMixpanel(entry.properties);
        EXPECT_EQ(descriptions(result), texts(entry.errors)) << entry.name;
        EXPECT_EQ(texts(result.warnings), texts(entry.warnings)) << entry.name;
        EXPECT_EQ(result.isValid(), entry.errors.isEmpty()) << entry.name;
    }
}

TEST(PropertyValueTest, MapErrorsComeInOrderWithTheSizeLast)
{
    PropertyMap properties = manyKeys(256, repeated("x", 40));
    properties.insert_or_assign(QStringLiteral("k1"), repeated("x", 256));
    const PropertyValue::ValidationResult result = PropertyValue::validateForMixpanel(properties);
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_EQ(result.errors[0], PropertyValue::ValidationError::tooManyKeys(QStringLiteral("$"), 255, 256));
    EXPECT_EQ(result.errors[1], PropertyValue::ValidationError::stringTooLong(QStringLiteral("k1"), 255, 256));
    EXPECT_EQ(result.errors[2].errorCase(), PropertyValue::ValidationError::Case::propertySizeTooLarge);
}

TEST(PropertyValueTest, ValueCheckNamesPathsFromTheRoot)
{
    const PropertyValue list = PropertyValue::array({"a", repeated("x", 256)});
    const PropertyValue::ValidationResult own = list.validateForMixpanel();
    ASSERT_EQ(own.errors.size(), 1u);
    EXPECT_EQ(own.errors[0].path(), QStringLiteral("$[1]"));

    const PropertyValue::ValidationResult inMap = PropertyValue::validateForMixpanel(
        {{QStringLiteral("mode"), PropertyValue::dictionary({{QStringLiteral("a"), list}})}});
    ASSERT_EQ(inMap.errors.size(), 1u);
    EXPECT_EQ(inMap.errors[0].path(), QStringLiteral("mode.a[1]"));
}

} // namespace
