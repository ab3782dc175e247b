/*
 * Builds, writes and decodes requests and hands out their ids. toJson() adds to the envelope only
 * what is present, and fromJson checks in turn the object, the method and the envelope, then moves
 * the parts into a new request. The id counter is shared by the whole process and is not affected
 * by ids that arrive from the peer.
 */
#include "securechannel/jsonrpc/JsonRpcRequest.h"

#include "securechannel/jsonrpc/JsonRpcFields.h"

#include <atomic>
#include <limits>

JsonRpcRequest::JsonRpcRequest(std::optional<QString> method, std::optional<Json> params, bool binary,
                               std::optional<QString> id)
    : JsonRpcMessage(std::move(id)), m_method(std::move(method)), m_params(std::move(params)), m_binary(binary)
{
}

// Passing noID rather than no id makes toJson() leave the "id" key out instead of writing null.
JsonRpcRequest::JsonRpcRequest(std::optional<QString> method, std::optional<Json> params)
    : JsonRpcRequest(std::move(method), std::move(params), false, noID)
{
}

Json JsonRpcRequest::toJson() const
{
    Json object = JsonRpcMessage::toJson();
    if (m_method) {
        object["method"] = JsonCoding::toStdString(*m_method);
    }
    if (m_params && !m_params->is_discarded()) {
        object["params"] = *m_params;
    }
    return object;
}

Decoded<JsonRpcRequest> JsonRpcRequest::fromJson(const Json& object)
{
    if (!object.is_object()) {
        return DecodeError{notAnObject()};
    }
    auto method = JsonRpcFields::optionalString(object, "method");
    if (!method.ok) {
        return DecodeError{method.error};
    }
    std::optional<Json> params = JsonRpcFields::optionalValue(object, "params");
    Envelope envelope = decodeEnvelope(object);
    if (envelope.error) {
        return DecodeError{*envelope.error};
    }
    return std::make_unique<JsonRpcRequest>(std::move(method.value), std::move(params), false, std::move(envelope.id));
}

Decoded<JsonRpcRequest> JsonRpcRequest::decodeRequest(const QByteArray& bytes)
{
    return JsonRpcFields::decodeBytes<JsonRpcRequest>(bytes);
}

QString JsonRpcRequest::nextIdentifier()
{
    static std::atomic<quint64> counter{1};
    quint64 current = counter.load();
    quint64 next = 0;
    do {
        // A failed exchange reloads `current`, so `next` is worked out again from the newer value.
        // The caller gets the value before the step: the first call returns "1" and leaves 2 in
        // the counter.
        next = current == std::numeric_limits<quint64>::max() ? 1 : current + 1;
    } while (!counter.compare_exchange_weak(current, next));
    return QString::number(current);
}
