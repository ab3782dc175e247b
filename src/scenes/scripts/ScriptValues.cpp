#include "scenes/scripts/ScriptValues.h"

#include <QJSValueIterator>

#include <cmath>

namespace {

// Far deeper than any value of ours; a self-referencing object must not recurse forever.
constexpr int maximumDepth = 64;

Json convert(const QJSValue& value, int depth)
{
    if (depth > maximumDepth || value.isNull() || value.isUndefined()) {
        return nullptr;
    }
    if (value.isBool()) {
        return value.toBool();
    }
    if (value.isNumber()) {
        const double number = value.toNumber();
        if (!std::isfinite(number)) {
            return nullptr;
        }
        return JsonCoding::withIntegralNumbers(Json(number));
    }
    if (value.isString()) {
        return JsonCoding::toStdString(value.toString());
    }
    if (value.isArray()) {
        Json array = Json::array();
        const quint32 length = value.property(QStringLiteral("length")).toUInt();
        for (quint32 i = 0; i < length; ++i) {
            array.push_back(convert(value.property(i), depth + 1));
        }
        return array;
    }
    if (value.isObject() && !value.isCallable()) {
        Json object = Json::object();
        QJSValueIterator it(value);
        while (it.hasNext()) {
            it.next();
            if (!it.value().isCallable() && !it.value().isUndefined()) {
                object[JsonCoding::toStdString(it.name())] = convert(it.value(), depth + 1);
            }
        }
        return object;
    }
    return nullptr;
}

} // namespace

Json ScriptValues::toJson(const QJSValue& value)
{
    return convert(value, 0);
}
