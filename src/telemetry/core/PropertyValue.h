#pragma once

#include "foundation/json/JsonCoding.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// The one value type of every telemetry property: event properties, the application and device context, super
// properties and session attributes.
//
// A value is immutable once made; lists and maps share their payload between copies, so values are cheap to copy and
// safe to hand between threads. Three written forms exist: the coded form the stores keep ({"type":..,"value":..}),
// toJSON() for general use and toMixpanelJSON() for the analytics wire. The limit check only reports; nothing here
// refuses a value.
class PropertyValue final {
public:
    // In this order; the order is also the case number that hashing feeds first.
    enum class Kind { String, Int, Double, Bool, Date, Array, Dictionary };

    // A point in time with fractional seconds.
    using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;
    using Array = std::vector<PropertyValue>;
    using Dictionary = std::map<QString, PropertyValue>;

    struct MixpanelLimits final {
        // The property value itself is level 1.
        static constexpr int maxNestingDepth = 3;
        // Also the most properties in one property map.
        static constexpr int maxKeysPerObject = 255;
        static constexpr int maxStringBytes = 255;
        static constexpr int maxEventPropertyBytes = 8192;
        // A longer list of objects only draws a warning.
        static constexpr int recommendedMaxListSize = 50;
    };

    class ValidationError final {
    public:
        enum class Case { nestingTooDeep, tooManyKeys, stringTooLong, propertySizeTooLarge, nestedObjectInList };

        static ValidationError nestingTooDeep(QString path, qint64 maxAllowed, qint64 actual);
        static ValidationError tooManyKeys(QString path, qint64 maxAllowed, qint64 actual);
        static ValidationError stringTooLong(QString path, qint64 maxBytes, qint64 actualBytes);
        static ValidationError propertySizeTooLarge(qint64 maxBytes, qint64 estimatedBytes);
        static ValidationError nestedObjectInList(QString path);

        Case errorCase() const { return m_case; }
        // Empty for propertySizeTooLarge, which concerns the whole map.
        const QString& path() const { return m_path; }
        qint64 maximum() const { return m_maximum; }
        qint64 actual() const { return m_actual; }
        QString description() const;

        // The same error found for a property key: every "$" of the path becomes the key.
        ValidationError forProperty(const QString& key) const;

        bool operator==(const ValidationError& other) const = default;

    private:
        ValidationError(Case errorCase, QString path, qint64 maximum, qint64 actual);

        Case m_case;
        QString m_path;
        qint64 m_maximum;
        qint64 m_actual;
    };

    struct ValidationResult final {
        std::vector<ValidationError> errors; // in the order found
        QStringList warnings;

        bool isValid() const { return errors.empty(); }
    };

    // The literal forms: texts, whole numbers, floating-point numbers and Booleans convert implicitly, as literals do
    // where a property is expected. Lists and maps are built with array() and dictionary().
    PropertyValue(const char* text);   // NOLINT(google-explicit-constructor)
    PropertyValue(QString text);       // NOLINT(google-explicit-constructor)
    PropertyValue(QChar character);    // NOLINT(google-explicit-constructor)
    PropertyValue(char character);     // NOLINT(google-explicit-constructor)
    PropertyValue(double number);      // NOLINT(google-explicit-constructor)
    PropertyValue(bool flag);          // NOLINT(google-explicit-constructor)
    PropertyValue(Date date);          // NOLINT(google-explicit-constructor)
    PropertyValue(Array elements);     // NOLINT(google-explicit-constructor)
    PropertyValue(Dictionary members); // NOLINT(google-explicit-constructor)
    // Every integer type whose values all fit into 64 signed bits.
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> &&
             (std::signed_integral<T> || sizeof(T) < sizeof(qint64))) PropertyValue(T number)
        : m_payload(static_cast<qint64>(number)) // NOLINT(google-explicit-constructor)
    {
    }

    // Any other pointer would otherwise become a Boolean.
    template <typename T> PropertyValue(const T* pointer) = delete;

    // The date that many seconds after 2001-01-01T00:00:00Z, the count that the coded form stores.
    static PropertyValue dateSinceReferenceDate(double seconds);
    static PropertyValue array(std::initializer_list<PropertyValue> elements);
    // Repeating a key is a mistake in the caller's code and ends the program.
    static PropertyValue dictionary(std::initializer_list<std::pair<QString, PropertyValue>> members);

    Kind kind() const { return static_cast<Kind>(m_payload.index()); }

    // The payload when the value is of that kind, else nothing.
    const QString* asString() const;
    std::optional<qint64> asInt() const;
    std::optional<double> asDouble() const;
    std::optional<bool> asBool() const;
    std::optional<Date> asDate() const;
    const Array* asArray() const;
    const Dictionary* asDictionary() const;

    // The payload as a plain Qt value: QString, qint64, double, bool, QDateTime (UTC, in milliseconds), QVariantList
    // or QVariantMap, nested alike.
    QVariant anyValue() const;

    // Texts compare by canonical equivalence (a precomposed "é" equals "e" with a combining accent); other kinds by
    // value. Values of different kinds never compare equal: the int 1 is not the double 1.0.
    bool operator==(const PropertyValue& other) const;

    // Equal values hash alike; a map's hash does not depend on the order of its entries.
    std::size_t hash(std::size_t seed = 0) const;

    // Doubles become decimals of two fractional digits (3.14159 gives 3.14), dates ISO 8601 text in whole UTC
    // seconds. A double or date that no JSON number can carry (not finite, out of range) becomes null.
    Json toJSON() const;
    // As toJSON(), but dates become whole seconds since 1970, the fraction cut off.
    Json toMixpanelJSON() const;

    // The coded form of the stores: {"type":"int","value":5}; a date is seconds since 2001-01-01T00:00:00Z with its
    // fraction. A double or date that is not finite is written as the text "NaN", "Infinity" or "-Infinity", so
    // every value can be stored and read back.
    Json encoded() const;
    // Reads the coded form; an unknown tag, a missing member or a payload of another kind gives nothing and, when
    // asked, the reason. Lists and maps nested deeper than JsonCoding::maximumNestingDepth are refused too.
    static std::optional<PropertyValue> decoded(const Json& json, QString* error = nullptr);

    ValidationResult validateForMixpanel() const;
    // Checks a whole property map: its key count, every property, and the size of its compact JSON.
    static ValidationResult validateForMixpanel(const Dictionary& properties);

private:
    // A date is kept as the stores count it, so that a stored date reads back equal: counted from 1970 and moved to
    // 2001 and back, some doubles come back one unit in the last place off.
    struct SecondsSinceReferenceDate final {
        double seconds;
        bool operator==(const SecondsSinceReferenceDate& other) const = default;
    };
    using Payload = std::variant<QString, qint64, double, bool, SecondsSinceReferenceDate, std::shared_ptr<const Array>,
                                 std::shared_ptr<const Dictionary>>;

    // They read a date as it is kept, which asDate() may give one unit in the last place off.
    friend class PropertyValueCoding;
    friend class PropertyValueEquality;

    explicit PropertyValue(SecondsSinceReferenceDate date);
    std::optional<double> referenceDateSeconds() const;

    Payload m_payload;
};

// A map of property keys to values: an event's properties, a context, the super properties.
using PropertyMap = PropertyValue::Dictionary;

template <> struct std::hash<PropertyValue> {
    std::size_t operator()(const PropertyValue& value) const { return value.hash(); }
};
