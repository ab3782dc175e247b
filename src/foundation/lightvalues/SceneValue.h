#pragma once

#include "foundation/json/JsonCoding.h"

#include <QString>
#include <QVariant>

#include <optional>

// One JSON-like value of a scene's parameters or of a script parameter's default: null, a Boolean, a number, a
// text, an array or an object with text keys, or the empty value of a box made from nothing.
//
// Values arrive from three places: decoded JSON (stored scenes, the metadata a light reports), the program's own
// code, and the scene-script engine, whose values come as QVariant. The box keeps what it was given as the JSON value
// it stands for, so a number stays a number whatever its width (the engine's 1 is written 1, never true) and two
// boxes are equal exactly when they write the same JSON value. A QVariant of a kind JSON cannot carry (an image, a
// function) is kept as it is but cannot be written, equals no box and copies as null.
class SceneValue final {
public:
    // The box of an absent value; it writes null.
    static SceneValue empty();

    // A box around a value built in code.
    explicit SceneValue(Json value);

    // A box around a value from the script engine or from code: an invalid QVariant is absent (empty box), a null
    // QVariant is null; Booleans, integers of every width, floating-point numbers, texts, lists, maps and boxes nest
    // as JSON; a date is written as seconds since 1 January 2001 UTC and a URL as its text.
    explicit SceneValue(const QVariant& value);

    // Decodes one JSON value; a value JSON cannot carry (a number that is not finite) gives "Cannot decode
    // SceneValue".
    static std::optional<SceneValue> fromJson(const Json& json, QString* error = nullptr);

    // The JSON value of the box, or nothing with "Cannot encode SceneValue" for a value JSON cannot carry or the
    // encoder's text for a number that is not finite.
    std::optional<Json> toJson(QString* error = nullptr) const;

    bool isEmpty() const { return m_kind == Kind::Empty; }

    // The value as JSON: null for the empty box and for a value JSON cannot carry.
    const Json& value() const { return m_json; }

    // The value as plain data for a scene script: QVariantList and QVariantMap with no boxes inside, a null QVariant
    // for null, an invalid one for the empty box.
    QVariant unwrappedValue() const;

    // A new box written and read back; a box that cannot be written copies as null.
    SceneValue copy() const;

    // Equal when both boxes write the same JSON value (5 and 5.0 alike, true and 1 not).
    bool isEqual(const SceneValue& other) const;
    bool operator==(const SceneValue& other) const { return isEqual(other); }

private:
    enum class Kind { Empty, Json, Unencodable };

    SceneValue(Kind kind, Json json, QVariant unencodable);

    Kind m_kind;
    Json m_json;
    QVariant m_unencodable;
};
