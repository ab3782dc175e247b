#pragma once

#include "securechannel/jsonrpc/JsonRpcRequest.h"

// A JSON-RPC notification: a request that expects no reply, so it carries no id and is never binary.
class JsonRpcNotification final : public JsonRpcRequest {
public:
    JsonRpcNotification(std::optional<QString> method, std::optional<Json> params);

    // The encoded bytes of the parameters, or nothing when there are none.
    std::optional<QByteArray> paramsJSON() const;

    // Fails for a message with an id or without a method.
    static Decoded<JsonRpcNotification> fromJson(const Json& object);
    static Decoded<JsonRpcNotification> decode(const QByteArray& bytes);
};
