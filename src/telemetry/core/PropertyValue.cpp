/*
 * Builds property values and gives their payload back, either typed or as plain Qt values. Each
 * constructor picks one alternative of the payload variant, and kind() is simply the index of that
 * alternative, so the accessors and the switch in anyValue() rely on the variant and the Kind
 * enumeration keeping the same order. Comparison, hashing, JSON forms, coding and validation are
 * handed to helper classes, which read the value back through the accessors.
 */
#include "telemetry/core/PropertyValue.h"

#include "telemetry/core/PropertyValueCoding.h"
#include "telemetry/core/PropertyValueEquality.h"
#include "telemetry/core/PropertyValueJson.h"
#include "telemetry/core/PropertyValueValidator.h"

#include <QDateTime>

#include <cmath>

namespace {

// The coded form counts dates from the reference date of the stores' coder, 2001-01-01T00:00:00Z.
constexpr double referenceDateOffset = 978307200.0;

// Every double of smaller magnitude converts to qint64 without overflow.
constexpr double integralLimit = 9.2e18;

} // namespace

PropertyValue::PropertyValue(const char* text) : m_payload(QString::fromUtf8(text)) {}

PropertyValue::PropertyValue(QString text) : m_payload(std::move(text)) {}

PropertyValue::PropertyValue(QChar character) : m_payload(QString(character)) {}

// The character is taken as Latin-1, unlike the const char* form, which reads UTF-8: the single
// byte 0xE9 becomes "é" here.
PropertyValue::PropertyValue(char character) : m_payload(QString(QLatin1Char(character))) {}

PropertyValue::PropertyValue(double number) : m_payload(number) {}

PropertyValue::PropertyValue(bool flag) : m_payload(flag) {}

// Moves the count from 1970 to 2001 once, when the value is made: a date 978307205.5 seconds after
// 1970 is kept as 5.5. The subtraction can round the last digits of a double.
PropertyValue::PropertyValue(Date date)
    : m_payload(SecondsSinceReferenceDate{date.time_since_epoch().count() - referenceDateOffset})
{
}

PropertyValue::PropertyValue(SecondsSinceReferenceDate date) : m_payload(date) {}

// The list is moved into a shared constant object, so copying the value later only copies the
// pointer, and no copy can change what another one sees.
PropertyValue::PropertyValue(Array elements) : m_payload(std::make_shared<const Array>(std::move(elements))) {}

PropertyValue::PropertyValue(Dictionary members) : m_payload(std::make_shared<const Dictionary>(std::move(members))) {}

// Takes the count as it is, without the offset arithmetic of the Date constructor, so a stored
// number is kept bit for bit.
PropertyValue PropertyValue::dateSinceReferenceDate(double seconds)
{
    return PropertyValue(SecondsSinceReferenceDate{seconds});
}

PropertyValue PropertyValue::array(std::initializer_list<PropertyValue> elements)
{
    return PropertyValue(Array(elements));
}

PropertyValue PropertyValue::dictionary(std::initializer_list<std::pair<QString, PropertyValue>> members)
{
    Dictionary map;
    for (const auto& [key, value] : members) {
        // emplace() leaves an existing entry alone and reports false, which is how a repeated key
        // is noticed instead of one value silently winning.
        if (!map.emplace(key, value).second) {
            qFatal("PropertyValue::dictionary: the key \"%s\" is given twice", qPrintable(key));
        }
    }
    return PropertyValue(std::move(map));
}

// The pointer leads into this value's own payload, so it must not be used after the value is
// destroyed or assigned to.
const QString* PropertyValue::asString() const
{
    return std::get_if<QString>(&m_payload);
}

std::optional<qint64> PropertyValue::asInt() const
{
    const auto* value = std::get_if<qint64>(&m_payload);
    return value != nullptr ? std::optional(*value) : std::nullopt;
}

std::optional<double> PropertyValue::asDouble() const
{
    const auto* value = std::get_if<double>(&m_payload);
    return value != nullptr ? std::optional(*value) : std::nullopt;
}

std::optional<bool> PropertyValue::asBool() const
{
    const auto* value = std::get_if<bool>(&m_payload);
    return value != nullptr ? std::optional(*value) : std::nullopt;
}

// The exact stored count, with no offset added. Coding, equality and hashing use it so that
// rounding in asDate() cannot make equal dates differ.
std::optional<double> PropertyValue::referenceDateSeconds() const
{
    const auto* value = std::get_if<SecondsSinceReferenceDate>(&m_payload);
    return value != nullptr ? std::optional(value->seconds) : std::nullopt;
}

// Undoes the shift of the Date constructor: a stored 5.5 becomes 978307205.5 seconds after 1970.
std::optional<PropertyValue::Date> PropertyValue::asDate() const
{
    const std::optional<double> seconds = referenceDateSeconds();
    return seconds ? std::optional(Date(std::chrono::duration<double>(*seconds + referenceDateOffset))) : std::nullopt;
}

// The list belongs to the shared payload and lives as long as some value still holds it; callers
// that keep the pointer must keep a copy of the value too.
const PropertyValue::Array* PropertyValue::asArray() const
{
    const auto* value = std::get_if<std::shared_ptr<const Array>>(&m_payload);
    return value != nullptr ? value->get() : nullptr;
}

const PropertyValue::Dictionary* PropertyValue::asDictionary() const
{
    const auto* value = std::get_if<std::shared_ptr<const Dictionary>>(&m_payload);
    return value != nullptr ? value->get() : nullptr;
}

// Calls itself for the elements of lists and maps, so the depth of the recursion is the nesting
// depth of the value. The dereferences are sound because each case has already established the
// kind.
QVariant PropertyValue::anyValue() const
{
    switch (kind()) {
    case Kind::String:
        return *asString();
    case Kind::Int:
        return *asInt();
    case Kind::Double:
        return *asDouble();
    case Kind::Bool:
        return *asBool();
    case Kind::Date: {
        // QDateTime counts whole milliseconds, so finer fractions are rounded: 978307200.0006
        // seconds becomes 978307200001.
        const double milliseconds = asDate()->time_since_epoch().count() * 1000.0;
        // std::llround() has no defined result for a number outside the 64-bit range, so a date
        // that is not finite or too far away becomes an invalid QDateTime.
        return std::isfinite(milliseconds) && std::fabs(milliseconds) < integralLimit
                   ? QDateTime::fromMSecsSinceEpoch(std::llround(milliseconds), Qt::UTC)
                   : QDateTime();
    }
    case Kind::Array: {
        QVariantList list;
        for (const PropertyValue& element : *asArray()) {
            list.append(element.anyValue());
        }
        return list;
    }
    case Kind::Dictionary: {
        QVariantMap map;
        for (const auto& [key, member] : *asDictionary()) {
            map.insert(key, member.anyValue());
        }
        return map;
    }
    }
    return {};
}

bool PropertyValue::operator==(const PropertyValue& other) const
{
    return PropertyValueEquality::equal(*this, other);
}

std::size_t PropertyValue::hash(std::size_t seed) const
{
    return PropertyValueEquality::hash(*this, seed);
}

Json PropertyValue::toJSON() const
{
    return PropertyValueJson::toJSON(*this);
}

Json PropertyValue::toMixpanelJSON() const
{
    return PropertyValueJson::toMixpanelJSON(*this);
}

Json PropertyValue::encoded() const
{
    return PropertyValueCoding::encode(*this);
}

std::optional<PropertyValue> PropertyValue::decoded(const Json& json, QString* error)
{
    return PropertyValueCoding::decode(json, error);
}

PropertyValue::ValidationResult PropertyValue::validateForMixpanel() const
{
    return PropertyValueValidator::validate(*this);
}

PropertyValue::ValidationResult PropertyValue::validateForMixpanel(const Dictionary& properties)
{
    return PropertyValueValidator::validate(properties);
}
