#include "JsonCoding.h"

#include <gtest/gtest.h>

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
