/*
 * Builds, writes and decodes replies. The public constructors set either a result or an error and
 * delegate to the private one, which fromJson calls directly because its parts are optional.
 */
#include "securechannel/jsonrpc/JsonRpcResponse.h"

#include "securechannel/jsonrpc/JsonRpcFields.h"

JsonRpcResponse::JsonRpcResponse(const QString& id, Json result) : JsonRpcResponse(id, std::move(result), std::nullopt)
{
}

JsonRpcResponse::JsonRpcResponse(const QString& id, JsonRpcError error)
    : JsonRpcResponse(id, std::nullopt, std::move(error))
{
}

JsonRpcResponse::JsonRpcResponse(QString id, std::optional<Json> result, std::optional<JsonRpcError> error)
    : JsonRpcMessage(std::move(id)), m_result(std::move(result)), m_error(std::move(error))
{
}

std::optional<QByteArray> JsonRpcResponse::resultJSON() const
{
    return JsonRpcFields::encodedMember(m_result);
}

Json JsonRpcResponse::toJson() const
{
    Json object = JsonRpcMessage::toJson();
    // An empty optional leaves the key out, while a discarded value still counts as a result and
    // is written as null.
    if (m_result) {
        object["result"] = JsonRpcFields::writable(*m_result);
    }
    if (m_error) {
        object["error"] = m_error->toJson();
    }
    return object;
}

Decoded<JsonRpcResponse> JsonRpcResponse::fromJson(const Json& object)
{
    if (!object.is_object()) {
        return DecodeError{notAnObject()};
    }
    // "result": null reads as absent, so a successful reply may hold no result at all.
    std::optional<Json> result = JsonRpcFields::optionalValue(object, "result");
    std::optional<JsonRpcError> error;
    if (const std::optional<Json> errorObject = JsonRpcFields::optionalValue(object, "error")) {
        Decoded<JsonRpcError> decoded = JsonRpcError::fromJson(*errorObject);
        // A malformed error refuses the whole reply rather than letting it pass as a success.
        if (!decoded) {
            return DecodeError{decoded.error()};
        }
        error = *decoded.take();
        result.reset();
    }
    Envelope envelope = decodeEnvelope(object);
    if (envelope.error) {
        return DecodeError{*envelope.error};
    }
    // The error must be decoded before this check, since it decides whether an id is needed.
    if (!error && envelope.id.isEmpty()) {
        return DecodeError{QStringLiteral("id required for JSON-RPC response")};
    }
    // std::make_unique cannot reach the private constructor, hence the plain new.
    return std::unique_ptr<JsonRpcResponse>(
        new JsonRpcResponse(std::move(envelope.id), std::move(result), std::move(error)));
}

Decoded<JsonRpcResponse> JsonRpcResponse::decode(const QByteArray& bytes)
{
    return JsonRpcFields::decodeBytes<JsonRpcResponse>(bytes);
}
