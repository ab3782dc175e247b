/*
 * Checks PropertyValue itself: which kind a C++ value turns into, how a nested value unpacks into
 * Qt's own types, and that its members agree with the helpers for coding, JSON, equality and
 * validation. The rules of those helpers are not repeated here; the last test compares results
 * from both sides.
 */
#include "telemetry/core/PropertyValue.h"

#include "telemetry/core/PropertyValueCoding.h"
#include "telemetry/core/PropertyValueEquality.h"
#include "telemetry/core/PropertyValueJson.h"
#include "telemetry/core/PropertyValueValidator.h"
#include "tests/telemetry/core/PropertyValueTestValues.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using PropertyValueTestValues::secondsAfter1970;
using PropertyValueTestValues::written;

TEST(PropertyValueTest, LiteralsMakeTheirKinds)
{
    // The conversion in each row is what is being tested. C++ would readily turn a char into an
    // integer and a text literal, being a pointer, into a bool, so both have to be caught as
    // strings, and true must not end up as an integer.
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
    // Needs more than 32 bits, so a value narrowed on its way in would show here.
    EXPECT_EQ(PropertyValue(qint64{1} << 40).asInt(), qint64{1} << 40);
}

TEST(PropertyValueTest, AnyValueGivesPlainQtValues)
{
    const PropertyValue value = PropertyValue::dictionary({
        {QStringLiteral("list"), PropertyValue::array({1, 2.5, "x"})},
        {QStringLiteral("at"), secondsAfter1970(1.25)},
        {QStringLiteral("on"), true},
    });
    // Unpacking reaches into nested values too. A date becomes a QDateTime in UTC with its
    // milliseconds kept: 1.25 seconds are 1250 ms.
    const QVariantMap expected = {
        {QStringLiteral("list"), QVariantList{qint64{1}, 2.5, QStringLiteral("x")}},
        {QStringLiteral("at"), QDateTime::fromMSecsSinceEpoch(1250, Qt::UTC)},
        {QStringLiteral("on"), true},
    };
    EXPECT_EQ(value.anyValue(), QVariant(expected));
}

// The members hand their work to the helpers; one value of every kind shows each member gives what its helper does.
TEST(PropertyValueTest, MembersGiveWhatTheirHelpersGive)
{
    // Nested and mixed, so that the forms compared below differ from one another: 2.345 is rounded
    // in plain JSON, for example, but has to come back whole from the coded form.
    const PropertyValue value = PropertyValue::dictionary({
        {QStringLiteral("text"), "caf\u00e9"},
        {QStringLiteral("list"), PropertyValue::array({1, 2.345, false})},
        {QStringLiteral("at"), secondsAfter1970(1.25)},
        {QStringLiteral("long"), QString(300, QLatin1Char('x'))},
    });
    EXPECT_EQ(value.encoded(), PropertyValueCoding::encode(value));
    EXPECT_EQ(PropertyValue::decoded(value.encoded()), value);
    EXPECT_EQ(value.toJSON(), PropertyValueJson::toJSON(value));
    EXPECT_EQ(value.toMixpanelJSON(), PropertyValueJson::toMixpanelJSON(value));
    EXPECT_EQ(value.hash(3), PropertyValueEquality::hash(value, 3));
    // std::hash has no seed to pass on and uses 0, while the member takes one from its caller.
    EXPECT_EQ(std::hash<PropertyValue>{}(value), PropertyValueEquality::hash(value, 0));
    EXPECT_FALSE(value == PropertyValue(1));

    const PropertyMap properties = {{QStringLiteral("p"), value}};
    // Results are compared by their lists of errors.
    const auto errorsOf = [](const PropertyValue::ValidationResult& result) { return result.errors; };
    EXPECT_EQ(errorsOf(value.validateForMixpanel()), errorsOf(PropertyValueValidator::validate(value)));
    EXPECT_EQ(errorsOf(PropertyValue::validateForMixpanel(properties)),
              errorsOf(PropertyValueValidator::validate(properties)));
    // The comparisons above would also hold if both sides found nothing, so this makes sure that
    // there is an error to compare.
    EXPECT_EQ(PropertyValue::validateForMixpanel(properties).errors.size(), 1u);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
