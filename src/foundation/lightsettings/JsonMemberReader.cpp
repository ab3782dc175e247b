/*
 * Reads typed members out of one JSON object, naming each by a dotted path in its errors. typed()
 * looks a member up and applies a type test given as a function pointer; the typed reads convert
 * what it finds, and the required ones also report a missing member. A nested reader shares the
 * root reader's error text, so the first failure silences the later typed reads, and the caller
 * can check ok() once at the end.
 */
#include "JsonMemberReader.h"

#include <limits>
#include <utility>

namespace {

bool isNumber(const Json& value)
{
    return value.is_number();
}

bool isString(const Json& value)
{
    return value.is_string();
}

} // namespace

JsonMemberReader::JsonMemberReader(const Json& object, QString path)
    : m_object(object), m_path(std::move(path)), m_error(&m_ownError)
{
    if (!m_object.is_object()) {
        fail(QStringLiteral("%1: expected an object").arg(m_path.isEmpty() ? QStringLiteral("top level") : m_path));
    }
}

// Only the error pointer is taken from the parent; the root reader owns the text and must outlive
// this one.
JsonMemberReader::JsonMemberReader(JsonMemberReader& parent, const Json& object, QString path)
    : m_object(object), m_path(std::move(path)), m_error(parent.m_error)
{
}

std::optional<JsonMemberReader> JsonMemberReader::section(const char* key)
{
    const Json* value = member(key);
    if (value == nullptr || !value->is_object()) {
        return std::nullopt;
    }
    return std::optional<JsonMemberReader>(std::in_place, *this, *value, pathOf(key));
}

QString JsonMemberReader::pathOf(const char* key) const
{
    const QString name = QString::fromUtf8(key);
    // At the top level the key stands alone; under the path "battery" the key "bypass" gives
    // "battery.bypass".
    return m_path.isEmpty() ? name : m_path + QLatin1Char('.') + name;
}

void JsonMemberReader::fail(const QString& message)
{
    if (m_error->isEmpty()) {
        *m_error = message;
    }
}

void JsonMemberReader::failMissing(const char* key)
{
    fail(QStringLiteral("%1: missing").arg(pathOf(key)));
}

const Json* JsonMemberReader::member(const char* key) const
{
    return JsonCoding::member(m_object, key);
}

const Json* JsonMemberReader::typed(const char* key, bool (*hasType)(const Json&), const char* expected)
{
    if (!ok()) {
        return nullptr;
    }
    const Json* value = member(key);
    // A missing member passes through as null without an error, so null alone does not tell a
    // caller which case it met.
    if (value != nullptr && !hasType(*value)) {
        fail(QStringLiteral("%1: expected %2").arg(pathOf(key), QLatin1String(expected)));
        return nullptr;
    }
    return value;
}

std::optional<qint64> JsonMemberReader::wholeNumber(const char* key)
{
    // Two tests are needed: a text fails in typed(), while 4.5 passes as a number and is only
    // turned down by the integer read below. Both give the same message.
    if (typed(key, isNumber, "an integer") == nullptr) {
        return std::nullopt;
    }
    const std::optional<qint64> value = JsonCoding::integer(m_object, key);
    if (!value) {
        fail(QStringLiteral("%1: expected an integer").arg(pathOf(key)));
    }
    return value;
}

std::optional<int> JsonMemberReader::integer(const char* key)
{
    const std::optional<qint64> value = wholeNumber(key);
    if (!value) {
        return std::nullopt;
    }
    // With a 32-bit int, 3000000000 is whole but above 2147483647, so it is an error rather than
    // being cut to fit.
    if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        fail(QStringLiteral("%1: %2 is out of range").arg(pathOf(key), QString::number(*value)));
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::optional<double> JsonMemberReader::number(const char* key)
{
    const Json* value = typed(key, isNumber, "a number");
    return value != nullptr ? std::optional<double>(value->get<double>()) : std::nullopt;
}

std::optional<QString> JsonMemberReader::string(const char* key)
{
    const Json* value = typed(key, isString, "a text");
    return value != nullptr ? std::optional<QString>(JsonCoding::toQString(value->get_ref<const std::string&>()))
                            : std::nullopt;
}

std::optional<bool> JsonMemberReader::integerSwitch(const char* key)
{
    const std::optional<qint64> value = wholeNumber(key);
    return value ? std::optional<bool>(*value != 0) : std::nullopt;
}

int JsonMemberReader::requiredInteger(const char* key)
{
    const std::optional<int> value = integer(key);
    // After a type or range error this adds nothing, because fail() keeps the earlier message.
    if (!value) {
        failMissing(key);
    }
    return value.value_or(0);
}

double JsonMemberReader::requiredNumber(const char* key)
{
    const std::optional<double> value = number(key);
    if (!value) {
        failMissing(key);
    }
    return value.value_or(0.0);
}

QString JsonMemberReader::requiredString(const char* key)
{
    std::optional<QString> value = string(key);
    if (!value) {
        failMissing(key);
    }
    return value.value_or(QString());
}
