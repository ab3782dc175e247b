#pragma once

#include "JsonCoding.h"

#include <QString>

#include <optional>

// Reads the members of one JSON object with the lights' tolerance: a missing or null member is absent, while a
// present member of another JSON type is an error that fails the whole record. After the first error every further
// read answers absent, so a decoder may read on and check ok() once before it builds its record.
class JsonMemberReader final {
public:
    // path names the object in error messages ("battery.energySaving"); empty for the top level.
    JsonMemberReader(const Json& object, QString path);
    // A reader for an object nested in the parent's; its errors are the parent's errors. Use section().
    JsonMemberReader(JsonMemberReader& parent, const Json& object, QString path);
    JsonMemberReader(const JsonMemberReader&) = delete;
    JsonMemberReader& operator=(const JsonMemberReader&) = delete;

    bool ok() const { return m_error->isEmpty(); }
    const QString& error() const { return *m_error; }

    // The member under key when it is an object, for sections that are skipped when missing or of another type.
    std::optional<JsonMemberReader> section(const char* key);

    // A number with an integral value that fits an int.
    std::optional<int> integer(const char* key);
    // Any number.
    std::optional<double> number(const char* key);
    std::optional<QString> string(const char* key);
    // A switch written as an integer: any integer other than 0 is on. A JSON Boolean is a type error.
    std::optional<bool> integerSwitch(const char* key);

    // The same reads for members the record cannot do without: missing or null is an error too.
    int requiredInteger(const char* key);
    double requiredNumber(const char* key);
    QString requiredString(const char* key);

    // The member when it is present, whatever its type; null counts as missing.
    const Json* member(const char* key) const;

    // Records a failure found by the caller, unless an earlier one is already recorded.
    void fail(const QString& message);
    // The error's location text for a member of this object.
    QString pathOf(const char* key) const;

private:
    std::optional<qint64> wholeNumber(const char* key);
    const Json* typed(const char* key, bool (*hasType)(const Json&), const char* expected);
    void failMissing(const char* key);

    const Json& m_object;
    QString m_path;
    QString m_ownError;
    QString* m_error; // the root reader's m_ownError
};
