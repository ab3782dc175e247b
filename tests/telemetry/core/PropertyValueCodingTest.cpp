/*
 * Checks the coded form in which property values are stored: an object with a type name and a
 * value, nested for arrays and dictionaries. Values are encoded, compared as text and decoded
 * again, dates are checked for exact round trips, and malformed forms have to be refused with a
 * message. The type name is what keeps kinds apart that JSON alone would blur, such as a date and
 * a double.
 */
#include "telemetry/core/PropertyValueCoding.h"

#include "tests/telemetry/core/PropertyValueTestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
namespace LUMIDOCK_UNITY_ID {

using PropertyValueTestValues::secondsAfter1970;
using PropertyValueTestValues::written;

TEST(PropertyValueCodingTest, CodedFormIsWrittenAndReadBack)
{
    // Dates are written relative to 2001, which begins 978307200 seconds after 1970: 978307200.5
    // becomes 0.5, and 100 becomes 100 - 978307200 = -978307100. The lowest integer is spelled as
    // a subtraction because 9223372036854775808 without its sign fits no signed 64-bit literal.
    // Infinity is written as a text, as JSON has no number for it.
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
        EXPECT_EQ(written(PropertyValueCoding::encode(entry.value)), entry.coded);
        QString error;
        const std::optional<PropertyValue> read = PropertyValueCoding::decode(Json::parse(entry.coded), &error);
        ASSERT_TRUE(read.has_value()) << entry.coded << ": " << error.toStdString();
        EXPECT_EQ(*read, entry.value) << entry.coded;
    }

    // NaN equals nothing, not even itself, so its round trip is checked by kind.
    const auto nan = PropertyValueCoding::decode(PropertyValueCoding::encode(std::nan("")));
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan->asDouble()));
}

// Stores hold dates counted from 2001; a date counted from 1970 must still read back equal, also where moving it from
// one epoch to the other and back does not give the same double (these three do not).
TEST(PropertyValueCodingTest, DatesSurviveTheStores)
{
    for (const double seconds : {356315967.856, 355411417.3, 14893504.348}) {
        const PropertyValue date = secondsAfter1970(seconds);
        EXPECT_EQ(PropertyValueCoding::decode(PropertyValueCoding::encode(date)), date)
            << written(PropertyValueCoding::encode(date));
    }
}

TEST(PropertyValueCodingTest, MalformedCodedFormsAreRefused)
{
    // All of these parse as JSON, so the refusal comes from decode() itself. Nothing is converted
    // to fit: 1 is no bool and "1.5" no double, and 18446744073709551615 is beyond a signed 64-bit
    // integer. One bad element refuses the whole array or dictionary around it.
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
        EXPECT_FALSE(PropertyValueCoding::decode(Json::parse(coded), &error).has_value()) << coded;
        EXPECT_FALSE(error.isEmpty()) << coded;
    }

    // Each level is well formed, so the depth of 300 alone is the reason for the refusal.
    Json deep = PropertyValueCoding::encode(1);
    for (int i = 0; i < 300; ++i) {
        deep = Json{{"type", "array"}, {"value", Json::array({deep})}};
    }
    EXPECT_FALSE(PropertyValueCoding::decode(deep).has_value());
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
