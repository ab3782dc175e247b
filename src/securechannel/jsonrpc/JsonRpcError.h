#pragma once

#include "foundation/json/JsonCoding.h"

#include <QString>

#include <optional>

// One JSON-RPC error object: a numeric code, an optional message and optional data. It is also what the device
// connection hands to callers as the error of a failed request, so it describes itself like an error object of the
// domain "com.trandel.ld.json-rpc" whose code is the JSON-RPC code itself.
//
// The data is a JSON value; a discarded Json stands for the empty value, which is written as null.
class JsonRpcError final {
public:
    static constexpr qint64 parseErrorCode = -32700;
    static constexpr qint64 invalidRequestCode = -32600;
    static constexpr qint64 methodNotFoundCode = -32601;
    static constexpr qint64 invalidParametersCode = -32602;
    static constexpr qint64 internalErrorCode = -32603;

    JsonRpcError(qint64 code, std::optional<QString> message, std::optional<Json> data);

    static JsonRpcError parseError(const QString& message, std::optional<Json> data = std::nullopt);
    static JsonRpcError invalidRequest(const QString& message, std::optional<Json> data = std::nullopt);
    static JsonRpcError methodNotFound(const QString& message, std::optional<Json> data = std::nullopt);
    static JsonRpcError invalidParameters(const QString& message, std::optional<Json> data = std::nullopt);
    static JsonRpcError internalError();
    static JsonRpcError applicationSpecificError(qint64 code, const QString& message,
                                                 std::optional<Json> data = std::nullopt);

    static QString errorDomain();

    qint64 code() const { return m_code; }
    const std::optional<QString>& message() const { return m_message; }
    const std::optional<Json>& data() const { return m_data; }

    // The encoded bytes of `data`, or nothing when there is none.
    std::optional<QByteArray> dataJSON() const;

    // The translated text for the code followed by ": " and the message, or by "." without a message.
    QString localizedDescription() const;

    // The text form of `data`, present only when the error carries data.
    std::optional<QString> debugDescription() const;

    Json toJson() const;
    static Decoded<JsonRpcError> fromJson(const Json& object);

    bool operator==(const JsonRpcError& other) const = default;

private:
    qint64 m_code;
    std::optional<QString> m_message;
    std::optional<Json> m_data;
};
