#include "telemetry/core/PropertyValueEquality.h"

#include "tests/telemetry/core/PropertyValueTestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {
namespace LUMIDOCK_UNITY_ID {

using PropertyValueTestValues::secondsAfter1970;
using PropertyValueTestValues::written;

TEST(PropertyValueEqualityTest, EqualityAndHashingAreStructural)
{
    EXPECT_FALSE(PropertyValueEquality::equal(PropertyValue(1), PropertyValue(1.0)));
    EXPECT_FALSE(PropertyValueEquality::equal(PropertyValue(1), PropertyValue(true)));
    EXPECT_FALSE(PropertyValueEquality::equal(PropertyValue("1"), PropertyValue(1)));
    EXPECT_FALSE(PropertyValueEquality::equal(PropertyValue::array({1, 2}), PropertyValue::array({2, 1})));
    EXPECT_FALSE(PropertyValueEquality::equal(PropertyValue::array({1}), PropertyValue::array({1, 1})));

    const std::vector<std::pair<PropertyValue, PropertyValue>> equalPairs = {
        // A precomposed letter and the same letter with a combining accent.
        {QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301")},
        {0.0, -0.0},
        {secondsAfter1970(5), secondsAfter1970(5)},
        {PropertyValue::dictionary({{QStringLiteral("a"), 1}, {QStringLiteral("b"), PropertyValue::array({"x"})}}),
         PropertyValue::dictionary({{QStringLiteral("b"), PropertyValue::array({"x"})}, {QStringLiteral("a"), 1}})},
    };
    for (const auto& [left, right] : equalPairs) {
        EXPECT_TRUE(PropertyValueEquality::equal(left, right)) << written(left.toJSON());
        EXPECT_EQ(PropertyValueEquality::hash(left, 0), PropertyValueEquality::hash(right, 0))
            << written(left.toJSON());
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

// A date compares as the seconds it keeps: one unit in the last place apart is another date, even where both give the
// same time counted from 1970.
TEST(PropertyValueEqualityTest, DatesCompareAsTheyAreKept)
{
    const double kept = 0.1;
    const PropertyValue date = PropertyValue::dateSinceReferenceDate(kept);
    const PropertyValue next = PropertyValue::dateSinceReferenceDate(std::nextafter(kept, 1.0));
    ASSERT_EQ(date.asDate(), next.asDate());
    EXPECT_FALSE(PropertyValueEquality::equal(date, next));
    EXPECT_TRUE(PropertyValueEquality::equal(date, PropertyValue::dateSinceReferenceDate(kept)));
    EXPECT_EQ(PropertyValueEquality::hash(date, 7),
              PropertyValueEquality::hash(PropertyValue::dateSinceReferenceDate(kept), 7));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
