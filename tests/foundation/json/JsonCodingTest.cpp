#include "foundation/json/JsonCoding.h"

#include "tests/support/IdenticalJson.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace {
namespace LUMIDOCK_UNITY_ID {

// What nlohmann's own parser makes of the text, or its error.
struct Reference {
    std::optional<Json> value;
    std::string error;
};

Reference reference(const std::string& text)
{
    try {
        return {Json::parse(text), {}};
    } catch (const Json::exception& e) {
        return {std::nullopt, e.what()};
    }
}

std::string nested(int depth)
{
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// Documents JsonCoding::parse reads exactly as nlohmann's own parser does, number types included.
const std::string readDocuments[] = {
    R"({"powerOnBehavior":1,"powerOnBrightness":20.5,"battery":{"bypass":0},"ledIndicator":{}})",
    " \t\r\n[ 1 , -1 , 1.5 , \"x\" , true , false , null , [ ] , { } ] \n",
    R"({"b":1,"a":2,"b":3})", // the last of repeated keys counts
    R"([[1,2,3,4,5,6,7,8,9],{"k":[{"x":1},{"y":[2,{"z":{}}]}],"k2":[]},[],10])",
    "0",
    "-0.0",
    "[-0.5,-0e1]",
    "0.1",
    "1e5",
    "1E+2",
    "25e-1", // integers are typed by their sign, the rest are floats
    "18446744073709551615",
    "-9223372036854775808",
    "2.2250738585072014e-308",
    "5e-324",
    "1.7976931348623157e308",
    R"("\"\\\/\b\f\n\r\t")",
    R"("\u0000\u00e9\u20AC\ud83d\ude00")",
    "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\x7f\"",
    nested(JsonCoding::maximumNestingDepth),
    "[\"[[[\\\"\"]",
    "\xef\xbb\xbf{\"a\":1}", // a byte-order mark
    std::string("{}\0{", 3), // a NUL ends the text
    "1e-400",
    "[-2e-324]", // too small for a double: zero
    "-0",
    "[0,-0]", // a signed integer, where "0" is unsigned
    "18446744073709551616",
    "-9223372036854775809",
    "123456789012345678901234567890", // whole numbers beyond 64 bits: floats
};

// Broken text, refused with the error nlohmann's parser gives.
const std::string brokenDocuments[] = {
    "",
    "   ",
    "{",
    "[1,]",
    R"({"a":1,})",
    R"({"a" 1})",
    "{1:2}",
    R"({"a":1}})",
    "[1] x",
    "01",
    "-",
    "1.",
    ".5",
    "+1",
    "1e",
    "1e+",
    "-a",
    "tru",
    "nul",
    "falsey",
    "NaN",
    "'a'",
    "/*c*/1",
    "\"abc",
    "\"\x01\"",
    "\"\\x\"",
    R"("\u12G4")",
    R"("\ud800")",
    R"("\udc00")",
    R"("\ud800\u0041")",
    "\"\xc0\x80\"",
    "\"\xed\xa0\x80\"",
    "\"\xf4\x90\x80\x80\"",
    "\"\xe0\x9f\x80\"",
    "\"\xc3\"",
    "\"\xff\"",
    "1e400",
    "[-1e400]",
};

TEST(JsonCoding, ReadsValuesAsNlohmannReadsThem)
{
    for (const std::string& text : readDocuments) {
        const std::optional<Json> parsed = JsonCoding::parse(QByteArray::fromStdString(text));
        const Reference expected = reference(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        ASSERT_TRUE(expected.value.has_value()) << text;
        EXPECT_TRUE(identicalJson(*parsed, *expected.value)) << text << " read as " << parsed->dump();
    }
}

TEST(JsonCoding, BrokenTextGivesNlohmannsError)
{
    for (const std::string& text : brokenDocuments) {
        QString error;
        EXPECT_FALSE(JsonCoding::parse(QByteArray::fromStdString(text), &error).has_value()) << text;
        EXPECT_EQ(error, QString::fromStdString(reference(text).error)) << text;
    }
}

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

} // namespace LUMIDOCK_UNITY_ID
} // namespace
