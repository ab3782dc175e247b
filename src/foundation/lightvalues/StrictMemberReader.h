#pragma once

#include "JsonCoding.h"

#include <QString>

#include <optional>

// Reads the members of one JSON object for records that reject a member of the wrong type: a missing or null member
// is absent, a present member of another JSON type is an error. The first error is kept and every later read answers
// absent, so a decoder may read on and check ok() before it uses what it read.
class StrictMemberReader final {
public:
    // An object that is not a JSON object is an error at once.
    explicit StrictMemberReader(const Json& object);

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    // A number with an integral value within the 64-bit signed range (4 and 4.0, not 4.5).
    std::optional<qint64> integer(const char* key);
    std::optional<double> number(const char* key);
    std::optional<QString> string(const char* key);
    const Json* array(const char* key);
    const Json* object(const char* key);

    // The same reads for members a record cannot do without: missing or null is an error too.
    double requiredNumber(const char* key);
    QString requiredString(const char* key);
    const Json* requiredArray(const char* key);

    // Records a failure found by the caller, unless an earlier one is already kept.
    void fail(const QString& message);

    // The integral value of a JSON number, or nothing for a fraction, another type or a value beyond 64 bits.
    static std::optional<qint64> integralValue(const Json& value);

private:
    enum class Kind { Integer, Number, String, Array, Object };

    const Json* typed(const char* key, Kind kind);
    const Json* required(const char* key, Kind kind);

    const Json& m_object;
    QString m_error;
};
