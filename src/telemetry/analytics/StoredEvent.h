#pragma once

#include "foundation/json/JsonCoding.h"
#include "telemetry/core/PropertyValue.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// An analytics event as it is queued, stored, batched and sent: its name, its enriched properties, its time and its
// insert id, which identifies it in the store (one record per id) and at the backend ("$insert_id"), so a batch sent
// again after a failure is recognised there.
struct StoredEvent final {
    enum class RequiredField { distinctId, insertId, time };

    struct ValidationResult final {
        std::vector<RequiredField> missingFields;

        // Nothing when no field is missing, else "Missing required fields: " and the missing keys.
        std::optional<QString> errorDescription() const;
    };

    QString eventName;
    PropertyMap properties;
    PropertyValue::Date timestamp;
    QString insertId;

    static constexpr std::array<RequiredField, 3> allRequiredFields{RequiredField::distinctId, RequiredField::insertId,
                                                                    RequiredField::time};
    // "distinct_id", "$insert_id", "$time".
    static QString rawValue(RequiredField field);
    static std::optional<RequiredField> requiredField(const QString& rawValue);

    // Only "distinct_id" is checked: the transport supplies "$insert_id" and "$time" when they are missing.
    ValidationResult validate() const;

    // The coded form: an object of "eventName", "properties" (the coded map), "timestamp" (seconds since 2001, as a
    // coded date's payload) and "insertId". Decoding needs all four, each of its kind, and passes over other members.
    Json encoded() const;
    static std::optional<StoredEvent> decoded(const Json& json, QString* error = nullptr);

    // Milliseconds since 1970, cut toward zero: the "$time" of a time.
    static qint64 milliseconds(PropertyValue::Date time);
    // A new insert id: a random UUID in upper-case hexadecimal groups of 8-4-4-4-12.
    static QString newInsertId();

    bool operator==(const StoredEvent& other) const = default;
};
