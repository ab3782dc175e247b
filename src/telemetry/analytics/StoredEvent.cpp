/*
 * Converts queued events to and from their JSON form, checks them for required fields, and makes
 * their millisecond times and insert ids. Encoding and decoding use the same four member names, so
 * a change to one needs the same change in the other. Decoding gives either a complete event or
 * none, with a reason if the caller asked for one.
 */
#include "telemetry/analytics/StoredEvent.h"

#include "telemetry/core/PropertyValueCoding.h"

#include <QStringList>
#include <QUuid>

#include <cmath>
#include <limits>

std::optional<QString> StoredEvent::ValidationResult::errorDescription() const
{
    if (missingFields.empty()) {
        return std::nullopt;
    }
    // With distinctId missing the text becomes "Missing required fields: distinct_id"; several
    // keys are joined by ", ".
    QStringList keys;
    for (RequiredField field : missingFields) {
        keys.append(rawValue(field));
    }
    return QStringLiteral("Missing required fields: ") + keys.join(QStringLiteral(", "));
}

QString StoredEvent::rawValue(RequiredField field)
{
    switch (field) {
    case RequiredField::distinctId:
        return QStringLiteral("distinct_id");
    case RequiredField::insertId:
        return QStringLiteral("$insert_id");
    case RequiredField::time:
        return QStringLiteral("$time");
    }
    return {};
}

std::optional<StoredEvent::RequiredField> StoredEvent::requiredField(const QString& rawValue)
{
    // Searches with rawValue() itself, so the two directions cannot drift apart; a new field also
    // has to be added to allRequiredFields to be found here.
    for (RequiredField field : allRequiredFields) {
        if (StoredEvent::rawValue(field) == rawValue) {
            return field;
        }
    }
    return std::nullopt;
}

StoredEvent::ValidationResult StoredEvent::validate() const
{
    ValidationResult result;
    // Only the presence of the key counts; its value is not looked at.
    if (!properties.contains(rawValue(RequiredField::distinctId))) {
        result.missingFields.push_back(RequiredField::distinctId);
    }
    return result;
}

Json StoredEvent::encoded() const
{
    return Json{{"eventName", JsonCoding::toStdString(eventName)},
                {"properties", PropertyValueCoding::encodeMap(properties)},
                {"timestamp", PropertyValueCoding::encodeDate(timestamp)},
                {"insertId", JsonCoding::toStdString(insertId)}};
}

std::optional<StoredEvent> StoredEvent::decoded(const Json& json, QString* error)
{
    const auto fail = [error](const QString& reason) -> std::optional<StoredEvent> {
        if (error != nullptr) {
            *error = reason;
        }
        return std::nullopt;
    };
    // A member that is absent or not a string gives nothing, and so does JSON that is no object;
    // the one check below then covers all these cases.
    const auto text = [&json](const char* key) -> std::optional<QString> {
        const Json* member = json.is_object() ? JsonCoding::member(json, key) : nullptr;
        return member != nullptr && member->is_string()
                   ? std::optional(JsonCoding::toQString(member->get_ref<const std::string&>()))
                   : std::nullopt;
    };
    const std::optional<QString> eventName = text("eventName");
    const std::optional<QString> insertId = text("insertId");
    const Json* coded = json.is_object() ? JsonCoding::member(json, "properties") : nullptr;
    const Json* time = json.is_object() ? JsonCoding::member(json, "timestamp") : nullptr;
    const std::optional<PropertyValue::Date> timestamp =
        time != nullptr ? PropertyValueCoding::decodeDate(*time) : std::nullopt;
    if (!eventName || !insertId || coded == nullptr || !timestamp) {
        return fail(QStringLiteral("A stored event needs the text members \"eventName\" and \"insertId\", "
                                   "\"properties\" and a \"timestamp\""));
    }
    QString reason;
    // decodeMap() runs only once the other members have passed, so its reason concerns the
    // properties alone and gets that prefix.
    std::optional<PropertyMap> properties = PropertyValueCoding::decodeMap(*coded, &reason);
    if (!properties) {
        return fail(QStringLiteral("properties: ") + reason);
    }
    return StoredEvent{*eventName, std::move(*properties), *timestamp, *insertId};
}

qint64 StoredEvent::milliseconds(PropertyValue::Date time)
{
    // 1.2345 seconds become 1234.5 and are cut to 1234; -0.0015 seconds become -1.5 and are cut to
    // -1.
    const double value = std::trunc(time.time_since_epoch().count() * 1000.0);
    // A time no 64-bit count of milliseconds can hold (or not a number) is no time of ours; it saturates.
    if (!(std::fabs(value) < 9.2e18)) {
        // The negated comparison above also lets a NaN in here. NaN is not below zero, so it gives
        // the maximum. Without this branch the cast below would be undefined for such values.
        return value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    return static_cast<qint64>(value);
}

QString StoredEvent::newInsertId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
