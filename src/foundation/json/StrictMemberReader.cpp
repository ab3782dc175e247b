/*
 * Reads typed members out of one JSON object and turns wrong types into error texts. The optional
 * reads go through typed(), which looks the member up and checks its type; the required ones add
 * failMissing() when nothing comes back. Errors end in fail(), which writes to one text shared by
 * a reader and its sections, and typed() stops looking once that text is filled. A decoder
 * therefore reads everything first and asks ok() before it uses the values.
 */
#include "foundation/json/StrictMemberReader.h"

#include <utility>

// The JSON is held by reference, so it must outlive the reader. m_error points at this reader's
// own text, which is why readers are neither copied nor moved.
StrictMemberReader::StrictMemberReader(const Json& object, Wording wording, JsonPlace place)
    : m_object(object), m_wording(wording), m_place(std::move(place)), m_error(&m_ownError)
{
    if (m_object.is_object()) {
        return;
    }
    if (m_wording == Wording::Keyed) {
        fail(QStringLiteral("Expected to decode an object but found %1 instead.")
                 .arg(QString::fromUtf8(m_object.type_name())));
    } else {
        const QString path = m_place.text();
        fail(QStringLiteral("%1: expected an object").arg(path.isEmpty() ? QStringLiteral("top level") : path));
    }
}

// A section writes to the top-level reader's text through the copied pointer, so its own
// m_ownError stays unused and the top-level reader must outlive it.
StrictMemberReader::StrictMemberReader(SectionKey /*key*/, StrictMemberReader& parent, const Json& object,
                                       const char* name)
    : m_object(object), m_wording(parent.m_wording), m_place(parent.m_place, name), m_error(parent.m_error)
{
}

std::optional<StrictMemberReader> StrictMemberReader::section(const char* key)
{
    const Json* value = member(key);
    if (value == nullptr || !value->is_object()) {
        return std::nullopt;
    }
    return std::optional<StrictMemberReader>(std::in_place, SectionKey(), *this, *value, key);
}

QString StrictMemberReader::pathOf(const char* key) const
{
    return placeOf(key).text();
}

void StrictMemberReader::fail(const QString& message)
{
    // ok() tests whether this text is empty, so a message must hold some text to count as a
    // failure.
    if (m_error->isEmpty()) {
        *m_error = message;
    }
}

void StrictMemberReader::failMissing(const char* key)
{
    if (m_wording == Wording::Keyed) {
        fail(QStringLiteral("No value associated with key \"%1\".").arg(QString::fromUtf8(key)));
    } else {
        fail(QStringLiteral("%1: missing").arg(pathOf(key)));
    }
}

void StrictMemberReader::failOutOfRange(const char* key, const QString& value)
{
    if (m_wording == Wording::Keyed) {
        // One arg call with both texts fills the places in a single pass, so a key that contains
        // %2 is not expanded.
        fail(QStringLiteral("Expected to decode a value in range for key \"%1\" but found %2 instead.")
                 .arg(QString::fromUtf8(key), value));
    } else {
        fail(QStringLiteral("%1: %2 is out of range").arg(pathOf(key), value));
    }
}

QString StrictMemberReader::kindName(Kind kind) const
{
    switch (kind) {
    case Kind::Integer:
        return QStringLiteral("an integer");
    case Kind::Number:
        return QStringLiteral("a number");
    case Kind::String:
        return m_wording == Wording::Keyed ? QStringLiteral("a string") : QStringLiteral("a text");
    case Kind::Array:
        return QStringLiteral("an array");
    case Kind::Object:
        break;
    }
    return QStringLiteral("an object");
}

const Json* StrictMemberReader::member(const char* key) const
{
    return JsonCoding::member(m_object, key);
}

const Json* StrictMemberReader::typed(const char* key, Kind kind)
{
    if (!ok()) {
        return nullptr;
    }
    const Json* value = member(key);
    // Absent is no error here; required() is what turns it into one.
    if (value == nullptr) {
        return nullptr;
    }
    bool matches = false;
    switch (kind) {
    case Kind::Integer:
        // The value decides, not the way it is written, so 4.0 passes while 4.5 ends in the type
        // error below.
        matches = JsonCoding::integralValue(*value).has_value();
        break;
    case Kind::Number:
        matches = value->is_number();
        break;
    case Kind::String:
        matches = value->is_string();
        break;
    case Kind::Array:
        matches = value->is_array();
        break;
    case Kind::Object:
        matches = value->is_object();
        break;
    }
    if (matches) {
        return value;
    }
    if (m_wording == Wording::Keyed) {
        fail(QStringLiteral("Expected to decode %1 for key \"%2\" but found %3 instead.")
                 .arg(kindName(kind), QString::fromUtf8(key), QString::fromUtf8(value->type_name())));
    } else {
        fail(QStringLiteral("%1: expected %2").arg(pathOf(key), kindName(kind)));
    }
    return nullptr;
}

const Json* StrictMemberReader::required(const char* key, Kind kind)
{
    const Json* value = typed(key, kind);
    // Null comes back for a missing member and for one of the wrong type alike. In the second case
    // typed() has already recorded its error, so a required number given as "level": "high" keeps
    // "level: expected a number" in Located wording, and the missing text is dropped.
    if (value == nullptr) {
        failMissing(key);
    }
    return value;
}

std::optional<qint64> StrictMemberReader::wholeNumber(const char* key)
{
    const Json* value = typed(key, Kind::Integer);
    return value != nullptr ? JsonCoding::integralValue(*value) : std::nullopt;
}

std::optional<double> StrictMemberReader::number(const char* key)
{
    const Json* value = typed(key, Kind::Number);
    return value != nullptr ? std::optional<double>(value->get<double>()) : std::nullopt;
}

std::optional<QString> StrictMemberReader::string(const char* key)
{
    const Json* value = typed(key, Kind::String);
    return value != nullptr ? std::optional<QString>(JsonCoding::toQString(value->get_ref<const std::string&>()))
                            : std::nullopt;
}

const Json* StrictMemberReader::array(const char* key)
{
    return typed(key, Kind::Array);
}

const Json* StrictMemberReader::object(const char* key)
{
    return typed(key, Kind::Object);
}

std::optional<bool> StrictMemberReader::integerSwitch(const char* key)
{
    const std::optional<qint64> value = wholeNumber(key);
    return value ? std::optional<bool>(*value != 0) : std::nullopt;
}

double StrictMemberReader::requiredNumber(const char* key)
{
    const Json* value = required(key, Kind::Number);
    // The 0.0 only fills the return value after a failure; ok() tells it from a 0 in the JSON.
    return value != nullptr ? value->get<double>() : 0.0;
}

QString StrictMemberReader::requiredString(const char* key)
{
    const Json* value = required(key, Kind::String);
    return value != nullptr ? JsonCoding::toQString(value->get_ref<const std::string&>()) : QString();
}

const Json* StrictMemberReader::requiredArray(const char* key)
{
    return required(key, Kind::Array);
}
