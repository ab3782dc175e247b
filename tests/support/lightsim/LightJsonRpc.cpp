/*
 * Translates between JSON-RPC frames and the requests and answers of the light's API. Incoming
 * text is checked in steps, from JSON syntax through the envelope to the method name, and the
 * first step that fails yields a finished error frame instead of a request. Binary frames become
 * firmware uploads. On the way back the HTTP status decides between a result and an error code,
 * and document changes become notifications without an id.
 */
#include "tests/support/lightsim/LightJsonRpc.h"

#include <QtEndian>

namespace {

const char* const version = "2.0";

QByteArray errorReply(const Json& id, int code, const QString& message, const std::optional<Json>& data = {})
{
    Json error{{"code", code}, {"message", JsonCoding::toStdString(message)}};
    // The "data" member is left out altogether when there is nothing to send, not set to null.
    if (data) {
        error["data"] = *data;
    }
    return JsonCoding::dump(Json{{"jsonrpc", version}, {"id", id}, {"error", error}});
}

// "put.velbrin.lights.settings" -> PUT /velbrin/lights/settings.
std::optional<HttpRequest> requestForMethod(const std::string& method)
{
    // Only the first dot ends the verb; later ones become slashes.
    const std::size_t dot = method.find('.');
    if (dot == std::string::npos) {
        return std::nullopt;
    }
    const std::string prefix = method.substr(0, dot);
    HttpRequest request;
    if (prefix == "get") {
        request.method = "GET";
    } else if (prefix == "put") {
        request.method = "PUT";
    } else if (prefix == "post") {
        request.method = "POST";
    } else {
        return std::nullopt;
    }
    request.path =
        QLatin1Char('/') + JsonCoding::toQString(method.substr(dot + 1)).replace(QLatin1Char('.'), QLatin1Char('/'));
    // No headers are set, so LightApi::putLights() finds no Content-Encoding and reads the body as
    // plain JSON.
    request.version = "JSON-RPC";
    return request;
}

} // namespace

LightJsonRpc::Reading LightJsonRpc::readText(const QByteArray& text)
{
    QString parseError;
    const std::optional<Json> message = JsonCoding::parse(text, &parseError);
    if (!message || !message->is_object()) {
        // Without a readable message there is no id to echo, so the reply carries null.
        return {std::nullopt, errorReply(nullptr, parseErrorCode, QStringLiteral("Parse error"))};
    }
    const Json* id = JsonCoding::member(*message, "id");
    // A missing id, a fraction such as 1.5 or a boolean all become null, which the check below
    // refuses; requests without an id are therefore answered with an error, not ignored.
    const Json replyId = id != nullptr && (id->is_string() || id->is_number_integer()) ? *id : Json();
    const std::optional<QString> jsonrpc = JsonCoding::string(*message, "jsonrpc");
    const Json* method = JsonCoding::member(*message, "method");
    // A missing "jsonrpc" is an empty optional and compares unequal to the version.
    if (jsonrpc != QLatin1String(version) || replyId.is_null() || method == nullptr || !method->is_string()) {
        return {std::nullopt, errorReply(replyId, invalidRequestCode, QStringLiteral("Invalid Request"))};
    }
    std::optional<HttpRequest> request = requestForMethod(method->get<std::string>());
    if (!request) {
        return {std::nullopt, errorReply(replyId, methodNotFoundCode, QStringLiteral("Method not found"))};
    }
    // Without "params" the body stays empty, which identify insists on.
    if (const Json* params = JsonCoding::member(*message, "params")) {
        request->body = JsonCoding::dump(*params);
    }
    return {Incoming{replyId, *request}, {}};
}

std::optional<HttpRequest> LightJsonRpc::readFirmwareFrame(const QByteArray& frame)
{
    constexpr qsizetype offsetSize = 4;
    if (frame.size() < offsetSize) {
        return std::nullopt;
    }
    // The bytes 00 10 00 00 (hex) read as 4096 and give "offset=4096". A negative offset is passed
    // on as text for the receiver to judge.
    const qint32 offset = qFromLittleEndian<qint32>(frame.constData());
    HttpRequest request;
    request.method = "PUT";
    request.path = QStringLiteral("/velbrin/firmware-update/data");
    request.query = QStringLiteral("offset=%1").arg(offset);
    request.version = "JSON-RPC";
    // A frame of exactly four bytes gives an empty piece, not a failure.
    request.body = frame.mid(offsetSize);
    return request;
}

QByteArray LightJsonRpc::reply(const Json& id, const LightHttpResponse& response, const QString& rejection)
{
    // The answer holds its document as text; it is parsed again so that it nests as JSON rather
    // than as a quoted string.
    const std::optional<Json> document = response.body.isEmpty() ? std::nullopt : JsonCoding::parse(response.body);
    if (response.status >= 200 && response.status < 300) {
        Json message{{"jsonrpc", version}, {"id", id}};
        if (document) {
            message["result"] = *document;
        }
        return JsonCoding::dump(message);
    }
    switch (response.status) {
    case 403:
        // The current document travels along as "data", as it does in the body of an HTTP 403.
        return errorReply(id, forbiddenCode, QStringLiteral("Forbidden"), document);
    case 404:
        return errorReply(id, methodNotFoundCode, QStringLiteral("Method not found"));
    default:
        // Every other status, such as 400, ends here, with the light's own reason as the message
        // when it gave one.
        return errorReply(id, invalidParametersCode,
                          rejection.isEmpty() ? QStringLiteral("Invalid params") : rejection);
    }
}

std::optional<QByteArray> LightJsonRpc::notification(LightDocument document, const Json& value)
{
    const char* method = nullptr;
    switch (document) {
    case LightDocument::AccessoryInfo:
        method = "notification.velbrin.accessory-info";
        break;
    case LightDocument::Lights:
        method = "notification.velbrin.lights";
        break;
    case LightDocument::Settings:
        method = "notification.velbrin.lights.settings";
        break;
    case LightDocument::BatteryInfo:
        // The other cases set a method, so the null it starts with is not dumped.
        return std::nullopt;
    }
    return JsonCoding::dump(Json{{"jsonrpc", version}, {"method", method}, {"params", value}});
}
