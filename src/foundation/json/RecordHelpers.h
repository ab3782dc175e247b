#pragma once

#include "foundation/json/JsonCoding.h"
#include "foundation/json/KeptJsonDocument.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Small pieces shared by the model records.
namespace RecordHelpers {

// The parts a record owns as a list of plain pointers; a const record lists them as const (Pointer = const T*), so
// that a reader of a record cannot change its parts.
template <typename Pointer, typename T> QList<Pointer> pointerList(const std::vector<std::unique_ptr<T>>& parts)
{
    QList<Pointer> list;
    list.reserve(static_cast<qsizetype>(parts.size()));
    for (const std::unique_ptr<T>& part : parts) {
        list.append(part.get());
    }
    return list;
}

// The reading used where one odd member must not cost the record: a whole number that fits an int, else absent
// (missing, null, another JSON type, a fraction or out of range alike).
inline std::optional<int> tolerantInteger(const Json& object, const char* key)
{
    const std::optional<qint64> value = JsonCoding::integer(object, key);
    if (!value || !std::in_range<int>(*value)) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// Parses a reply body and reads the record from it; context (the decoding options, for the records that take
// them) goes to T::fromJson after the JSON. The body is parsed into the document of the last body of the same record
// this thread read: one document per record, since bodies of other records in between would change its shape.
template <typename T, typename... Context> Decoded<T> decodeBytes(const QByteArray& bytes, const Context&... context)
{
    thread_local KeptJsonDocument kept;
    KeptJsonDocument::Lease document(kept);
    QString error;
    if (!document.read(bytes, &error)) {
        return DecodeError{error};
    }
    return T::fromJson(document.document(), context...);
}

// Reads every element of a JSON array with read(element, index), which gives a Decoded<T>; the first element that
// cannot be read fails the whole list with its error.
template <typename T, typename Read> Decoded<std::vector<std::unique_ptr<T>>> decodeEach(const Json& array, Read read)
{
    auto elements = std::make_unique<std::vector<std::unique_ptr<T>>>();
    elements->reserve(array.size());
    std::size_t index = 0;
    for (const Json& element : array) {
        Decoded<T> decoded = read(element, index++);
        if (!decoded) {
            return DecodeError{decoded.error()};
        }
        elements->push_back(decoded.take());
    }
    return elements;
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

// A deep copy of a nested record, absent when it is absent.
template <typename T> std::unique_ptr<T> copyOf(const std::unique_ptr<T>& record)
{
    return record ? record->copy() : nullptr;
}

} // namespace RecordHelpers
