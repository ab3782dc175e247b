#pragma once

#include "foundation/lightvalues/SceneValue.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// One adjustable parameter of a scene script, as the script's "getParameters" describes it, after checking: the kind
// of value, the key under which a script scene stores the value, the label, the default and the limits. The scene
// editor builds one editor per description; the colour accessors and the AI palette request read the colour ones.
class SceneParameterConfig final {
public:
    enum class ValueType { Int, IntList, Color, ColorList, IntEnum, Hint, String };
    enum class Unit { Ms };

    // The most colours of a "color_list" parameter, as many as a classic scene has steps at the most.
    static constexpr qint64 maxColorListElements = 6;

    // Every field; `defaultValue` is held as given. A "color_list" limit above maxColorListElements is cut to it. A
    // name that is a key reserved for the scene ("scene", the script identifier) ends the program.
    struct Fields {
        ValueType type = ValueType::Int;
        QString name{};
        QString title{};
        std::optional<SceneValue> defaultValue{};
        std::optional<qint64> min{};
        std::optional<qint64> max{};
        std::optional<QVariantMap> values{};
        std::optional<QString> info{};
        std::optional<Unit> unit{};
        bool hidden = false;
    };
    explicit SceneParameterConfig(Fields fields);

    // Reads one description as the script engine hands it over. "type" (one of the seven type names), "name" and
    // "title" (texts) are required, and the name must not be a key reserved for the scene ("scene"); a
    // description that fails is logged with the reason and gives nothing. Optional members of the wrong kind count
    // as absent: "min" and "max" are kept when whole numbers, "values" when a map, "info" when a text, "unit" only
    // as "ms"; "hidden" is true for true or 1 alone. Other members are ignored.
    static std::optional<SceneParameterConfig> fromConfig(const QVariantMap& config);

    // "int", "int_list", "color", "color_list", "int_enum", "hint", "string"; nothing for any other text.
    static std::optional<ValueType> valueTypeFromRawValue(const QString& rawValue);
    static QString rawValue(ValueType type);
    // Only "ms".
    static std::optional<Unit> unitFromRawValue(const QString& rawValue);

    // The text a slider shows for a value: the whole number truncated towards zero without a unit; in milliseconds,
    // seconds with one decimal below one second ("0.5s") and whole seconds, truncated, from one second on ("2s"). A
    // value that is not finite or whose shown number lies beyond the 64-bit range shows as an empty text.
    static QString formatValue(double value, std::optional<Unit> unit);

    // The integer of an "int_enum" choice key: an integer, a finite floating-point number within the 64-bit range
    // truncated towards zero, or a text of decimal digits with an optional leading sign and nothing else.
    static std::optional<qint64> integerFromAny(const QVariant& value);

    ValueType type() const { return m_fields.type; }
    const QString& name() const { return m_fields.name; }
    const QString& title() const { return m_fields.title; }
    const std::optional<SceneValue>& defaultValue() const { return m_fields.defaultValue; }
    std::optional<qint64> min() const { return m_fields.min; }
    std::optional<qint64> max() const { return m_fields.max; }
    const std::optional<QVariantMap>& values() const { return m_fields.values; }
    const std::optional<QString>& info() const { return m_fields.info; }
    std::optional<Unit> unit() const { return m_fields.unit; }
    bool hidden() const { return m_fields.hidden; }

    // Whether the parameter holds one colour or a list of them.
    bool isColorParameter() const;

private:
    Fields m_fields;
};
