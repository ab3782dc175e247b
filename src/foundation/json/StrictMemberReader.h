#pragma once

#include "foundation/json/JsonCoding.h"
#include "foundation/json/JsonPlace.h"

#include <QString>

#include <optional>
#include <utility>

// Reads the members of one JSON object for records that reject a member of the wrong type: a missing or null member
// is absent, while a present member of another JSON type is an error that fails the whole record. The first error is
// kept and every later read answers absent, so a decoder may read on and check ok() once before it builds its record.
class StrictMemberReader final {
public:
    // How the errors read; each record keeps the texts its callers and logs already know.
    enum class Wording {
        // Located by a path of keys: "battery.bypass: expected an integer", "battery.bypass: missing".
        Located,
        // Named by the key alone: "Expected to decode an integer for key "on" but found string instead.",
        // "No value associated with key "on".".
        Keyed,
    };

    // An object that is not a JSON object is an error at once. place names the object in Located errors
    // ("battery.energySaving"); the top level by default.
    StrictMemberReader(const Json& object, Wording wording, JsonPlace place = JsonPlace());
    // A section's reader; only section() can make the key.
    class SectionKey final {
        friend class StrictMemberReader;
        SectionKey() = default;
    };
    StrictMemberReader(SectionKey key, StrictMemberReader& parent, const Json& object, const char* name);
    StrictMemberReader(const StrictMemberReader&) = delete;
    StrictMemberReader& operator=(const StrictMemberReader&) = delete;

    bool ok() const { return m_error->isEmpty(); }
    const QString& error() const { return *m_error; }

    // The member under key when it is an object, as a reader whose errors are this reader's errors; nothing when the
    // member is missing or of another type, for sections that are skipped rather than failed.
    std::optional<StrictMemberReader> section(const char* key);

    // A whole number (4 or 4.0, not 4.5) that fits Int; one beyond Int's range is an error too.
    template <typename Int = qint64> std::optional<Int> integer(const char* key)
    {
        const std::optional<qint64> value = wholeNumber(key);
        if (!value) {
            return std::nullopt;
        }
        if (!std::in_range<Int>(*value)) {
            failOutOfRange(key, QString::number(*value));
            return std::nullopt;
        }
        return static_cast<Int>(*value);
    }
    // Any number.
    std::optional<double> number(const char* key);
    std::optional<QString> string(const char* key);
    const Json* array(const char* key);
    const Json* object(const char* key);
    // A switch written as an integer: any whole number other than 0 is on. A JSON Boolean is a type error.
    std::optional<bool> integerSwitch(const char* key);

    // The same reads for members a record cannot do without: missing or null is an error too.
    template <typename Int = qint64> Int requiredInteger(const char* key)
    {
        const std::optional<Int> value = integer<Int>(key);
        if (!value) {
            failMissing(key);
        }
        return value.value_or(0);
    }
    double requiredNumber(const char* key);
    QString requiredString(const char* key);
    const Json* requiredArray(const char* key);

    // The member when it is present, whatever its type; null counts as missing.
    const Json* member(const char* key) const;

    // Records a failure found by the caller, unless an earlier one is already kept.
    void fail(const QString& message);
    // Records that the member under key holds a value (given as text) outside the range the record can keep.
    void failOutOfRange(const char* key, const QString& value);
    // The Located name of a member of this object ("battery.bypass").
    QString pathOf(const char* key) const;
    // The place of a member, for the reader of a record nested there; it lives as long as this reader.
    JsonPlace placeOf(const char* key) const { return JsonPlace(m_place, key); }

private:
    enum class Kind { Integer, Number, String, Array, Object };

    const Json* typed(const char* key, Kind kind);
    const Json* required(const char* key, Kind kind);
    std::optional<qint64> wholeNumber(const char* key);
    void failMissing(const char* key);
    QString kindName(Kind kind) const;

    const Json& m_object;
    Wording m_wording;
    JsonPlace m_place;
    QString m_ownError;
    QString* m_error; // the top-level reader's m_ownError, shared by its sections
};
