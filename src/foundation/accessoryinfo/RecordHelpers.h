#pragma once

#include "JsonCoding.h"

#include <QVariant>

#include <limits>
#include <memory>
#include <optional>

// Small pieces shared by the information records.
namespace RecordHelpers {

// The reading used where one odd member must not cost the record: an integral number that fits an int, else
// absent (missing, null, another JSON type, a fraction or out of range alike).
inline std::optional<int> tolerantInteger(const Json& object, const char* key)
{
    const std::optional<qint64> value = JsonCoding::integer(object, key);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// Parses a reply body and reads the record from it.
template <typename T> Decoded<T> decodeBytes(const QByteArray& bytes)
{
    QString error;
    const std::optional<Json> json = JsonCoding::parse(bytes, &error);
    if (!json) {
        return DecodeError{error};
    }
    return T::fromJson(*json);
}

// An optional value as a Qt property value: invalid when absent.
template <typename T> QVariant toVariant(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// Nested records compare equal when both are absent, or both are present and equal by their own equality.
template <typename T> bool bothAbsentOrEqual(const std::unique_ptr<T>& left, const std::unique_ptr<T>& right)
{
    if (!left || !right) {
        return !left && !right;
    }
    return left->isEqual(*right);
}

template <typename T> std::unique_ptr<T> copyOf(const std::unique_ptr<T>& record)
{
    return record ? record->copy() : nullptr;
}

} // namespace RecordHelpers
