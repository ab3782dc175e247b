#include "foundation/json/JsonCoding.h"

#include <gtest/gtest.h>

#include <limits>

TEST(JsonCoding, IntegralDoublesAreWrittenWithoutFraction)
{
    const Json value = {{"brightness", 40.0}, {"hue", 12.5}, {"list", {1.0, 2.25, -3.0}}, {"text", "a"}};
    EXPECT_EQ(JsonCoding::dumpString(value), R"({"brightness":40,"hue":12.5,"list":[1,2.25,-3],"text":"a"})");
}

TEST(JsonCoding, HugeAndNonIntegralValuesKeepTheirForm)
{
    EXPECT_EQ(JsonCoding::dumpString(Json(1e300)), "1e+300");
    EXPECT_EQ(JsonCoding::dumpString(Json(0.1)), "0.1");
}

TEST(JsonCoding, ParseFailuresAreValues)
{
    QString error;
    EXPECT_FALSE(JsonCoding::parse("{\"a\":", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(JsonCoding::parse(QByteArray("\"\xff\xfe\"")).has_value());
    ASSERT_TRUE(JsonCoding::parse("{\"a\":1}").has_value());
}

TEST(JsonCoding, DeeplyNestedDocumentsAreRefused)
{
    // Values are copied and written by recursion: a reply nested this deep used to exhaust the stack.
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    QString error;
    EXPECT_FALSE(JsonCoding::parse(nested(100000), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(JsonCoding::parse("{\"a\":" + nested(JsonCoding::maximumNestingDepth) + "}").has_value());
    EXPECT_TRUE(JsonCoding::parse(nested(JsonCoding::maximumNestingDepth)).has_value());
    // Brackets inside strings, escaped quotes included, are text and not nesting.
    EXPECT_TRUE(JsonCoding::parse("[\"\\\"" + QByteArray(1000, '[') + "\"]").has_value());
}

TEST(JsonCoding, TolerantMemberAccess)
{
    const Json object = Json::parse(R"({"n":1.5,"i":3,"f":4.0,"b":true,"s":"x","z":null})");
    EXPECT_EQ(JsonCoding::number(object, "n"), 1.5);
    EXPECT_EQ(JsonCoding::integer(object, "i"), 3);
    EXPECT_EQ(JsonCoding::integer(object, "f"), 4);
    EXPECT_FALSE(JsonCoding::integer(object, "n").has_value());
    EXPECT_EQ(JsonCoding::boolean(object, "b"), true);
    EXPECT_FALSE(JsonCoding::boolean(object, "i").has_value());
    EXPECT_EQ(JsonCoding::string(object, "s"), QStringLiteral("x"));
    EXPECT_FALSE(JsonCoding::string(object, "z").has_value());
    EXPECT_FALSE(JsonCoding::number(object, "missing").has_value());
    EXPECT_FALSE(JsonCoding::number(Json::array(), "n").has_value());
}

TEST(JsonCoding, WholeNumbersStayWithinSixtyFourBits)
{
    const Json object = Json::parse(R"({"max":9223372036854775807,"over":9223372036854775808,
                                        "all":18446744073709551615,"min":-9223372036854775808,"e":1e19,"g":-4e18})");
    EXPECT_EQ(JsonCoding::integer(object, "max"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(JsonCoding::integer(object, "min"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(JsonCoding::integer(object, "g"), -4000000000000000000LL);
    // Beyond the signed range the value would wrap to a negative number; it is unreadable instead.
    EXPECT_FALSE(JsonCoding::integer(object, "over").has_value());
    EXPECT_FALSE(JsonCoding::integer(object, "all").has_value());
    EXPECT_FALSE(JsonCoding::integer(object, "e").has_value());
    EXPECT_FALSE(JsonCoding::integralValue(Json("1")).has_value());
    EXPECT_FALSE(JsonCoding::integralValue(Json(true)).has_value());
}
