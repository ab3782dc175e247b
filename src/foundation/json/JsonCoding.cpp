#include "foundation/json/JsonCoding.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Builds the document from the parser's events as nlohmann's own builder does, and refuses arrays and objects nested
// deeper than JsonCoding::maximumNestingDepth as they open: the parser itself does not recurse, but everything that
// later copies, compares or writes the value recurses once per level. Strings and keys are moved out of the lexer's
// buffer, which it clears before the next token anyway.
class DocumentBuilder final {
public:
    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(Json::number_integer_t value) { return add(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) { return add(value); }
    bool string(Json::string_t& value) { return add(std::move(value)); }
    bool binary(Json::binary_t& value) { return add(Json::binary(std::move(value))); }

    bool start_object(std::size_t /*size*/) { return open(Json::object()); }
    bool key(Json::string_t& name)
    {
        // Of repeated keys the last one counts: the later value replaces the earlier one.
        m_member = &m_open.back()->get_ref<Json::object_t&>()[std::move(name)];
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t /*size*/) { return open(Json::array()); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Json::exception& error)
    {
        m_error = QString::fromUtf8(error.what());
        return false;
    }

    Json takeDocument() { return std::move(m_document); }
    const QString& error() const { return m_error; }

private:
    // Places the value in the innermost open array or object, or makes it the document, and answers where it went.
    Json* place(Json&& value)
    {
        if (m_open.empty()) {
            m_document = std::move(value);
            return &m_document;
        }
        Json& parent = *m_open.back();
        if (parent.is_array()) {
            auto& elements = parent.get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *m_member = std::move(value);
        return m_member;
    }
    template <typename Value> bool add(Value&& value)
    {
        place(Json(std::forward<Value>(value)));
        return true;
    }
    bool open(Json&& container)
    {
        if (m_open.size() == static_cast<std::size_t>(JsonCoding::maximumNestingDepth)) {
            m_error =
                QStringLiteral("arrays and objects nested deeper than %1 levels").arg(JsonCoding::maximumNestingDepth);
            return false;
        }
        // Elements are added to the innermost container only, so the outer ones, and these pointers, stay put.
        m_open.push_back(place(std::move(container)));
        return true;
    }
    bool close()
    {
        m_open.pop_back();
        return true;
    }

    Json m_document;
    std::vector<Json*> m_open; // the arrays and objects not yet closed, outermost first
    Json* m_member = nullptr;  // the value of the key read last, which the next value fills
    QString m_error;
};

} // namespace

namespace JsonCoding {

namespace {

// Every double of smaller magnitude converts to qint64 without overflow.
constexpr double integralLimit = 9.2e18;

bool isIntegralDouble(double d)
{
    return std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < integralLimit;
}

} // namespace

std::optional<Json> parse(const QByteArray& bytes, QString* error)
{
    DocumentBuilder builder;
    const char* begin = bytes.constData();
    if (Json::sax_parse(begin, begin + bytes.size(), &builder)) {
        return builder.takeDocument();
    }
    if (error != nullptr) {
        *error = builder.error();
    }
    return std::nullopt;
}

Json withIntegralNumbers(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        return isIntegralDouble(d) ? Json(static_cast<std::int64_t>(d)) : value;
    }
    case Json::value_t::array: {
        Json out = Json::array();
        for (const auto& element : value) {
            out.push_back(withIntegralNumbers(element));
        }
        return out;
    }
    case Json::value_t::object: {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            out[it.key()] = withIntegralNumbers(it.value());
        }
        return out;
    }
    default:
        return value;
    }
}

std::string dumpString(const Json& value)
{
    return withIntegralNumbers(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

QByteArray dump(const Json& value)
{
    return QByteArray::fromStdString(dumpString(value));
}

const Json* member(const Json& object, const char* key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    // A string_view spares the map a strlen of the key at every comparison.
    const auto it = object.find(std::string_view(key));
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

std::optional<double> number(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_number()) {
        return std::nullopt;
    }
    return value->get<double>();
}

std::optional<qint64> integralValue(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_unsigned: {
        // A value beyond the signed range would wrap to a negative number.
        const Json::number_unsigned_t unsignedValue = *value.get_ptr<const Json::number_unsigned_t*>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(unsignedValue);
    }
    case Json::value_t::number_integer:
        return *value.get_ptr<const Json::number_integer_t*>();
    case Json::value_t::number_float: {
        const double d = *value.get_ptr<const Json::number_float_t*>();
        return isIntegralDouble(d) ? std::optional<qint64>(static_cast<qint64>(d)) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<qint64> integer(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value != nullptr ? integralValue(*value) : std::nullopt;
}

std::optional<bool> boolean(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<QString> string(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return toQString(value->get_ref<const std::string&>());
}

QString toQString(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toStdString(const QString& text)
{
    return text.toStdString();
}

} // namespace JsonCoding
