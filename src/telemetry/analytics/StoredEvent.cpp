#include "telemetry/analytics/StoredEvent.h"

#include <QStringList>
#include <QUuid>

#include <cmath>
#include <limits>

std::optional<QString> StoredEvent::ValidationResult::errorDescription() const
{
    if (missingFields.empty()) {
        return std::nullopt;
    }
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
    if (!properties.contains(rawValue(RequiredField::distinctId))) {
        result.missingFields.push_back(RequiredField::distinctId);
    }
    return result;
}

qint64 StoredEvent::milliseconds(PropertyValue::Date time)
{
    const double value = std::trunc(time.time_since_epoch().count() * 1000.0);
    // A time no 64-bit count of milliseconds can hold (or not a number) is no time of ours; it saturates.
    if (!(std::fabs(value) < 9.2e18)) {
        return value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    return static_cast<qint64>(value);
}

QString StoredEvent::newInsertId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
