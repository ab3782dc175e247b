/*
 * Checks how a SceneValue carries one value between JSON and QVariant. Values go in through
 * fromJson or a constructor, and many come back out as text through one helper, so a string
 * comparison covers the content. The other checks look at equality, copies and the plain data
 * handed to scripts. Three states must be kept apart throughout: an empty box, a box holding null,
 * and a value that JSON cannot carry.
 */
#include "foundation/lightvalues/SceneValue.h"

#include <QDateTime>
#include <QSize>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
namespace LUMIDOCK_UNITY_ID {

// The parse result is dereferenced unchecked, so the text passed in must be valid JSON.
Json parsed(const char* text)
{
    return *JsonCoding::parse(QByteArray(text));
}

// A failed write becomes a marker that is not valid JSON itself, so it cannot match an expected
// text by accident and still reads well in a failure message.
std::string written(const SceneValue& value)
{
    const std::optional<Json> json = value.toJson();
    return json ? JsonCoding::dumpString(*json) : std::string("<unwritable>");
}

TEST(SceneValueTest, DecodedValuesKeepTheirJsonKind)
{
    // 18446744073709551615 is the largest unsigned 64-bit number. It fits no signed type, and a
    // detour through double would round it up by one, so the case fails if the number is converted
    // on the way.
    struct {
        const char* json;
        Json::value_t kind;
    } const cases[] = {
        {"true", Json::value_t::boolean},
        {"1", Json::value_t::number_unsigned},
        {"-1", Json::value_t::number_integer},
        {"1.5", Json::value_t::number_float},
        {"18446744073709551615", Json::value_t::number_unsigned},
        {"null", Json::value_t::null},
        {"\"a\"", Json::value_t::string},
        {"[1,\"a\",null]", Json::value_t::array},
        {"{\"a\":{\"b\":[true]}}", Json::value_t::object},
    };
    for (const auto& c : cases) {
        QString error;
        const std::optional<SceneValue> value = SceneValue::fromJson(parsed(c.json), &error);
        ASSERT_TRUE(value) << c.json;
        // The text alone would not show a changed kind: a signed and an unsigned 1 are both
        // written as "1".
        EXPECT_EQ(value->value().type(), c.kind) << c.json;
        EXPECT_EQ(written(*value), c.json);
        // This holds for the "null" case too: a decoded null is a value, not an empty box.
        EXPECT_FALSE(value->isEmpty());
    }
}

TEST(SceneValueTest, ValuesJsonCannotCarryAreRejected)
{
    QString error;
    EXPECT_FALSE(SceneValue::fromJson(Json(std::nan("")), &error));
    EXPECT_EQ(error, QStringLiteral("Cannot decode SceneValue"));
    EXPECT_FALSE(SceneValue::fromJson(Json::array({1, std::numeric_limits<double>::infinity()}), &error));

    // The constructor takes the NaN without complaint; the failure only shows when the value is
    // written.
    const SceneValue notFinite(Json::array({std::nan("")}));
    EXPECT_FALSE(notFinite.toJson(&error));
    EXPECT_EQ(error, QStringLiteral("Unable to encode nan directly in JSON."));

    const QVariant size = QVariant::fromValue(QSize(2, 3));
    const SceneValue unencodable(size);
    EXPECT_FALSE(unencodable.toJson(&error));
    EXPECT_EQ(error, QStringLiteral("Cannot encode SceneValue"));
    // Equality goes by the JSON value, so a box that has none does not even equal itself.
    EXPECT_FALSE(unencodable.isEqual(unencodable));
    // A copy falls back to null here, while unwrapping still returns the original QSize.
    EXPECT_TRUE(unencodable.copy().value().is_null());
    EXPECT_EQ(unencodable.unwrappedValue(), size);
    // One unwritable element spoils the list that holds it.
    EXPECT_FALSE(SceneValue(QVariant(QVariantList{1, size})).toJson());
}

TEST(SceneValueTest, VariantsFromCodeAndScriptsAreWrittenAsTheirJsonValue)
{
    // Boxes may sit inside lists and maps. Writing must open them at any depth used here: the
    // filled one gives its string, the empty one gives null.
    const QVariant box = QVariant::fromValue(SceneValue(QVariant(QStringLiteral("#FF0000"))));
    const QVariant emptyBox = QVariant::fromValue(SceneValue::empty());
    // The date case is one minute past midnight UTC on 1 January 2001 and is written as 60, so
    // dates count in seconds from the start of that day.
    struct {
        QVariant value;
        const char* json;
    } const cases[] = {
        // A script's numbers arrive as doubles: 0 and 1 stay numbers, only real Booleans are true and false.
        {QVariant(1.0), "1"},
        {QVariant(0.0), "0"},
        {QVariant(true), "true"},
        {QVariant(false), "false"},
        {QVariant(2.5), "2.5"},
        {QVariant(-7), "-7"},
        {QVariant::fromValue<qint8>(5), "5"},
        {QVariant::fromValue<quint16>(65535), "65535"},
        {QVariant(std::numeric_limits<quint64>::max()), "18446744073709551615"},
        {QVariant(QStringLiteral("Grün")), "\"Grün\""},
        {QVariant::fromValue(nullptr), "null"},
        {QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}), "[\"a\",\"b\"]"},
        {QVariant(QVariantList{1, box, QVariant(), emptyBox}), "[1,\"#FF0000\",null,null]"},
        {QVariant(QVariantMap{{QStringLiteral("k"), QVariantList{box}}}), "{\"k\":[\"#FF0000\"]}"},
        {QVariant(QUrl(QStringLiteral("https://example.org/a b"))), "\"https://example.org/a%20b\""},
        {QVariant(QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC)), "60"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written(SceneValue(c.value)), c.json) << c.json;
    }
    // Braces are needed: with round brackets this line would declare a function instead of a
    // variable.
    const SceneValue absent{QVariant()};
    EXPECT_TRUE(absent.isEmpty());
    EXPECT_EQ(written(absent), "null");
}

TEST(SceneValueTest, BoxesAreEqualWhenTheyWriteTheSameJsonValue)
{
    // Numbers compare by value, so 5 equals 5.0, but a Boolean never equals a number and "1" is
    // not 1. The order of keys in an object does not matter; the order of elements in an array
    // does.
    struct {
        SceneValue a;
        SceneValue b;
        bool equal;
    } const cases[] = {
        {SceneValue(Json(5)), SceneValue(QVariant::fromValue<qint8>(5)), true},
        {SceneValue(Json(5)), SceneValue(Json(5.0)), true},
        {SceneValue(Json(5)), SceneValue(Json(6)), false},
        {SceneValue(Json(true)), SceneValue(Json(1)), false},
        {SceneValue(QVariant(1.0)), SceneValue(QVariant(true)), false},
        {SceneValue::empty(), SceneValue(Json(nullptr)), true},
        {SceneValue::empty(), SceneValue::empty(), true},
        {SceneValue(Json("a")), SceneValue(Json("b")), false},
        {SceneValue(Json("1")), SceneValue(Json(1)), false},
        {SceneValue(parsed("[1,2]")), SceneValue(QVariant(QVariantList{1, 2})), true},
        {SceneValue(parsed("[1,2]")), SceneValue(parsed("[2,1]")), false},
        {SceneValue(parsed("{\"a\":1,\"b\":[null]}")), SceneValue(parsed("{\"b\":[null],\"a\":1.0}")), true},
        {SceneValue(parsed("{\"a\":1}")), SceneValue(parsed("{\"a\":1,\"b\":2}")), false},
        {SceneValue(Json(std::nan(""))), SceneValue(Json(std::nan(""))), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.isEqual(c.b), c.equal) << written(c.a) << " vs " << written(c.b);
        // The swapped check catches a comparison that looks at one side only, such as one that
        // walks the keys of {"a":1} and misses the extra "b".
        EXPECT_EQ(c.b.isEqual(c.a), c.equal) << written(c.b) << " vs " << written(c.a);
    }
}

TEST(SceneValueTest, CopiesHoldTheDecodedFormAndEqualTheirOriginal)
{
    const SceneValue cases[] = {
        SceneValue(QVariant::fromValue<qint8>(5)),
        SceneValue(QVariant(QVariantList{QVariant::fromValue(SceneValue(Json(2.5))), QStringLiteral("x")})),
        SceneValue(parsed("{\"colors\":[\"#00FF00\"],\"speed\":3}")),
        SceneValue::empty(),
    };
    for (const SceneValue& original : cases) {
        const SceneValue copied = original.copy();
        EXPECT_TRUE(copied.isEqual(original)) << written(original);
        // Even the copy of an empty box is not empty: it holds a real null, which still counts as
        // equal to the original.
        EXPECT_FALSE(copied.isEmpty());
    }
    EXPECT_TRUE(SceneValue::empty().copy().value().is_null());
}

TEST(SceneValueTest, UnwrappedValuesArePlainDataForScripts)
{
    const QVariant inner = QVariant::fromValue(SceneValue(QVariant(QVariantMap{{QStringLiteral("on"), true}})));
    const SceneValue listOfMaps(QVariant(QVariantList{inner, inner}));
    const QVariant plain = listOfMaps.unwrappedValue();
    // This must stop the test: toList() on another type could give an empty list, and the loop
    // below would then check nothing.
    ASSERT_EQ(plain.typeId(), QMetaType::QVariantList);
    for (const QVariant& element : plain.toList()) {
        ASSERT_EQ(element.typeId(), QMetaType::QVariantMap);
        EXPECT_EQ(element.toMap().value(QStringLiteral("on")), QVariant(true));
    }

    // Empty and null boxes compare equal, yet scripts can tell them apart: one gives an invalid
    // QVariant, the other a valid one of type Nullptr.
    EXPECT_FALSE(SceneValue::empty().unwrappedValue().isValid());
    EXPECT_EQ(SceneValue(Json(nullptr)).unwrappedValue().typeId(), QMetaType::Nullptr);
    EXPECT_EQ(SceneValue(parsed("5")).unwrappedValue(), QVariant(qint64(5)));
    EXPECT_EQ(SceneValue(parsed("5.5")).unwrappedValue(), QVariant(5.5));
    EXPECT_EQ(SceneValue(parsed("\"a\"")).unwrappedValue(), QVariant(QStringLiteral("a")));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
