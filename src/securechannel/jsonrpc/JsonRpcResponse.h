#pragma once

#include "securechannel/jsonrpc/JsonRpcError.h"
#include "securechannel/jsonrpc/JsonRpcMessage.h"

// The reply to a JSON-RPC request: a result or an error for the request's id.
//
// A reply that carries an error may lack an id (the peer could not read the request); a successful reply may not.
// A received reply that carries both a result and an error is read as failed: the error is kept and the result is
// dropped, so no caller can take a reply the peer marked as failed for a success.
class JsonRpcResponse final : public JsonRpcMessage {
public:
    // A discarded Json as result stands for the empty value, which is written as "result": null.
    JsonRpcResponse(const QString& id, Json result);
    JsonRpcResponse(const QString& id, JsonRpcError error);

    const std::optional<Json>& result() const { return m_result; }
    const std::optional<JsonRpcError>& error() const { return m_error; }

    // The encoded bytes of the result, or nothing when there is none.
    std::optional<QByteArray> resultJSON() const;

    Json toJson() const override;

    static Decoded<JsonRpcResponse> fromJson(const Json& object);
    static Decoded<JsonRpcResponse> decode(const QByteArray& bytes);

private:
    JsonRpcResponse(QString id, std::optional<Json> result, std::optional<JsonRpcError> error);

    std::optional<Json> m_result;
    std::optional<JsonRpcError> m_error;
};
