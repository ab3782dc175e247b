/*
 * Searches a JSON value depth first for something JSON text cannot carry, and words the error for
 * what it found. The returned pointer leads into the value passed in, so it holds only while that
 * value lives unchanged.
 */
#include "foundation/lightvalues/JsonWriteCheck.h"

#include <cmath>

const Json* firstUnwritableValue(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_float:
        return std::isfinite(value.get<double>()) ? nullptr : &value;
    case Json::value_t::binary:
    case Json::value_t::discarded:
        return &value;
    case Json::value_t::array:
    case Json::value_t::object:
        // Iterating an object visits its member values, not its keys; an empty container yields
        // null.
        for (const Json& element : value) {
            if (const Json* found = firstUnwritableValue(element)) {
                return found;
            }
        }
        return nullptr;
    default:
        return nullptr;
    }
}

QString unwritableValueError(const Json& value, const QString& otherwise)
{
    if (value.is_number_float()) {
        return QStringLiteral("Unable to encode %1 directly in JSON.").arg(QString::number(value.get<double>()));
    }
    return otherwise;
}
