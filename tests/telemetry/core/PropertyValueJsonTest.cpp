/*
 * Checks the two plain JSON forms of a property value, written by toJSON and toMixpanelJSON, which
 * differ in their dates: the first gives a UTC time as text, the second whole seconds since 1970.
 * Each row holds one value with both expected texts.
 */
#include "telemetry/core/PropertyValueJson.h"

#include "tests/telemetry/core/PropertyValueTestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
namespace LUMIDOCK_UNITY_ID {

using PropertyValueTestValues::secondsAfter1970;
using PropertyValueTestValues::written;

TEST(PropertyValueJsonTest, JsonFormsOfSingleValues)
{
    const PropertyValue dateAt100 = secondsAfter1970(100);
    // Doubles are rounded to two decimals: 2.499999 gives 2.5, while 2.675 gives 2.67 because the
    // nearest double lies just below it, and -0.004 keeps its sign as -0.0. Fractions of a second
    // are dropped in different directions before 1970: -0.5 goes down to 23:59:59 as text but
    // towards zero, to 0, as a number. The date at 1e19 seconds is beyond a signed 64-bit integer
    // and becomes null.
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
        EXPECT_EQ(written(PropertyValueJson::toJSON(entry.value)), entry.json) << entry.json;
        EXPECT_EQ(written(PropertyValueJson::toMixpanelJSON(entry.value)), entry.mixpanel) << entry.mixpanel;
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
