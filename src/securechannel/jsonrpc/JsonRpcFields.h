#pragma once

#include "foundation/json/JsonCoding.h"

#include <QString>

#include <optional>

// Member readers shared by the JSON-RPC message classes. They follow the keyed-container rules of the messages: a
// member that is missing or null counts as absent, a member of the wrong type makes the whole message undecodable.
namespace JsonRpcFields {

// The outcome of reading one member: `ok` false means the message cannot be decoded and `error` says why.
template <typename T> struct Field final {
    std::optional<T> value;
    bool ok = true;
    QString error;
};

// An integral JSON number that fits a signed 64-bit integer (an integral floating-point value counts), else absent.
std::optional<qint64> integralValue(const Json& value);

Field<QString> optionalString(const Json& object, const char* key);
Field<qint64> optionalInteger(const Json& object, const char* key);

// Any JSON value; null counts as absent.
std::optional<Json> optionalValue(const Json& object, const char* key);

QString missingKey(const char* key);

// Text for a decoding error that names the member and why it was refused.
QString wrongType(const char* key, const char* expected);

// The JSON form of a value for the wire: the empty value (a discarded Json) is written as null.
Json writable(const Json& value);

// The encoded bytes of a member, or nothing when it is absent.
std::optional<QByteArray> encodedMember(const std::optional<Json>& value);

// Parses received bytes and decodes them with T::fromJson.
template <typename T> Decoded<T> decodeBytes(const QByteArray& bytes)
{
    QString error;
    const std::optional<Json> object = JsonCoding::parse(bytes, &error);
    if (!object) {
        return DecodeError{error};
    }
    return T::fromJson(*object);
}

} // namespace JsonRpcFields
