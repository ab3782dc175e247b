#include "JsonCoding.h"

#include <cmath>
#include <limits>

namespace JsonCoding {

std::optional<Json> parse(const QByteArray& bytes, QString* error)
{
    try {
        return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const Json::exception& e) {
        if (error != nullptr) {
            *error = QString::fromUtf8(e.what());
        }
        return std::nullopt;
    }
}

Json withIntegralNumbers(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        constexpr double limit = 9.2e18;  // safely inside the range of qint64
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < limit) {
            return Json(static_cast<std::int64_t>(d));
        }
        return value;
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
    const auto it = object.find(key);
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

std::optional<qint64> integer(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_number()) {
        return std::nullopt;
    }
    if (value->is_number_integer()) {
        return value->get<qint64>();
    }
    const double d = value->get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.2e18) {
        return std::nullopt;
    }
    return static_cast<qint64>(d);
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

}  // namespace JsonCoding
