/*
 * Takes one text frame through decoding, dispatch by method name and encoding of the reply.
 * dispatch has three outcomes that must stay distinct: an empty optional means silence, an
 * RPCError becomes an error reply, and JSON becomes a result, even when it is null. The checks on
 * "params" happen here, so RemoteMethods receives a device ID that is a string and "lights" that
 * is an object.
 */
#include "remote/RemoteProtocolHandler.h"

#include "foundation/logging/Logger.h"
#include "securechannel/jsonrpc/JsonRpcRequest.h"
#include "securechannel/jsonrpc/JsonRpcResponse.h"

#include <exception>

namespace {

// A parameter object with a string "deviceID", as methods 2 and 3 need; nothing otherwise.
const Json* deviceParameters(const JsonRpcRequest& request)
{
    const std::optional<Json>& params = request.params();
    if (!params || !params->is_object()) {
        return nullptr;
    }
    const auto deviceID = params->find("deviceID");
    return deviceID != params->end() && deviceID->is_string() ? &*params : nullptr;
}

QString deviceID(const Json& params)
{
    // Requires parameters that deviceParameters has accepted; at() and get() throw for a missing
    // or non-string member.
    return JsonCoding::toQString(params.at("deviceID").get<std::string>());
}

RemoteProtocolHandler::Reply errorReply(const QString& id, const JsonRpcError& error)
{
    return {RemoteProtocolHandler::convertToData(JsonRpcResponse(id, error)), true};
}

} // namespace

RemoteProtocolHandler::RemoteProtocolHandler(RemoteMethods& methods) : m_methods(methods) {}

std::optional<RemoteProtocolHandler::Reply> RemoteProtocolHandler::handleText(const QByteArray& text) const
{
    LD_LOG(Debug, JsonRpc, QStringLiteral("Client: %1").arg(QString::fromUtf8(text)));
    Decoded<JsonRpcRequest> request = JsonRpcRequest::decodeRequest(text);
    if (!request) {
        LD_LOG(Error, JsonRpc, QStringLiteral("could not decode request: %1").arg(request.error()));
        return errorReply(JsonRpcMessage::noID,
                          JsonRpcError(JsonRpcError::parseErrorCode, QStringLiteral("Parse Error"), std::nullopt));
    }
    const QString id = request->id().value_or(JsonRpcMessage::noID);
    // Starts as unknown so that an exception from dispatch, which skips the assignment, still
    // produces a reply with -31099. Starting empty would leave the client waiting without an
    // answer.
    std::optional<RemoteMethods::Result> result = RPCError::unknown;
    try {
        result = dispatch(*request.get());
    } catch (const std::exception& error) {
        LD_LOG(Error, JsonRpc,
               QStringLiteral("unknown error while trying to send request: %1").arg(QString::fromUtf8(error.what())));
    }
    if (!result) {
        return std::nullopt;
    }
    if (const RPCError* error = std::get_if<RPCError>(&*result)) {
        return errorReply(id, toJsonRpcError(*error));
    }
    return Reply{convertToData(JsonRpcResponse(id, std::get<Json>(std::move(*result)))), false};
}

std::optional<RemoteMethods::Result> RemoteProtocolHandler::dispatch(const JsonRpcRequest& request) const
{
    if (!request.method()) {
        return std::nullopt;
    }
    const QString& method = *request.method();
    if (method == QLatin1String("getApplicationInfo")) {
        return m_methods.getApplicationInfo();
    }
    if (method == QLatin1String("getDevices")) {
        return m_methods.getDevices();
    }
    // Unknown names are turned away before the parameters are looked at, so they get an error even
    // with unusable "params", where the two known methods would stay silent.
    if (method != QLatin1String("getDeviceConfiguration") && method != QLatin1String("setDeviceConfiguration")) {
        return RPCError::methodNotFound;
    }
    const Json* params = deviceParameters(request);
    if (!params) {
        return std::nullopt;
    }
    if (method == QLatin1String("getDeviceConfiguration")) {
        return m_methods.getDeviceConfiguration(deviceID(*params));
    }
    const auto lights = params->find("lights");
    if (lights == params->end() || !lights->is_object()) {
        return std::nullopt;
    }
    const auto linkFlag = params->find("isAccessoryLinkEnabled");
    const bool linked = (linkFlag != params->end() && linkFlag->is_boolean() && linkFlag->get<bool>()) ||
                        deviceID(*params) == QLatin1String("0.0.0.0");
    return m_methods.setDeviceConfiguration(deviceID(*params), *lights, linked);
}

// Results and errors both pass through here: a light named "A/B" leaves as "A\/B", which a JSON
// parser reads back as "A/B".
QByteArray RemoteProtocolHandler::convertToData(const JsonRpcMessage& message)
{
    // A solidus only ever appears inside strings, where "\/" is its escaped form.
    return message.encoded().replace('/', QByteArrayLiteral("\\/"));
}
