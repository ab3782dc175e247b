/*
 * Decodes a notification by running the request decoder first and then applying two stricter
 * checks, so malformed envelopes and members are refused with the request's own error text.
 */
#include "securechannel/jsonrpc/JsonRpcNotification.h"

#include "securechannel/jsonrpc/JsonRpcFields.h"

JsonRpcNotification::JsonRpcNotification(std::optional<QString> method, std::optional<Json> params)
    : JsonRpcRequest(std::move(method), std::move(params))
{
}

std::optional<QByteArray> JsonRpcNotification::paramsJSON() const
{
    return JsonRpcFields::encodedMember(params());
}

Decoded<JsonRpcNotification> JsonRpcNotification::fromJson(const Json& object)
{
    Decoded<JsonRpcRequest> request = JsonRpcRequest::fromJson(object);
    if (!request) {
        return DecodeError{request.error()};
    }
    // A missing, null or empty-string id arrives as empty text and passes; "id": 0 becomes "0" and
    // is refused.
    if (!request->id().value_or(noID).isEmpty()) {
        return DecodeError{QStringLiteral("id must not be set for JSON-RPC notification")};
    }
    if (!request->method()) {
        return DecodeError{QStringLiteral("method required for JSON-RPC notification")};
    }
    return std::make_unique<JsonRpcNotification>(request->method(), request->params());
}

Decoded<JsonRpcNotification> JsonRpcNotification::decode(const QByteArray& bytes)
{
    return JsonRpcFields::decodeBytes<JsonRpcNotification>(bytes);
}
