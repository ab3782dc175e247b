/*
 * Translates device requests into JSON-RPC requests, and notification names back into paths.
 * jsonRpcRequest picks the parameters by kind of request (firmware frame, parsed JSON body or
 * none), looks up the method name and draws an id only when both are there. A firmware piece keeps
 * its frame in the parameters until binaryFrame copies it out.
 */
#include "securechannel/websocket/DeviceRequestMapping.h"

#include "foundation/requests/UrlHelpers.h"

#include <QtEndian>

#include <array>
#include <limits>

namespace {

// The switch has no default, so a compiler that checks enum coverage can point out a path missing
// here; the return after it covers values outside the cases.
std::optional<const char*> methodSuffix(RequestUrl path)
{
    switch (path) {
    case RequestUrl::accessoryInfo:
        return "velbrin.accessory-info";
    case RequestUrl::lights:
        return "velbrin.lights";
    case RequestUrl::lightsSettings:
        return "velbrin.lights.settings";
    case RequestUrl::firmwareUpdatePrepare:
        return "velbrin.firmware-update.prepare";
    case RequestUrl::firmwareUpdateData:
        return "velbrin.firmware-update.data";
    case RequestUrl::firmwareUpdateExecute:
        return "velbrin.firmware-update.execute";
    case RequestUrl::identify:
        return "velbrin.identify";
    case RequestUrl::batteryInfo:
    case RequestUrl::blePairing:
    case RequestUrl::usbStatus:
        return std::nullopt;
    }
    return std::nullopt;
}

const char* methodPrefix(RequestMethod method)
{
    switch (method) {
    case RequestMethod::get:
        return "get.";
    case RequestMethod::put:
        return "put.";
    case RequestMethod::post:
        return "post.";
    }
    return "";
}

// A decimal 32-bit signed integer: an optional sign, at least one digit and nothing else (no blanks), in range.
std::optional<qint32> decimalInt32(const QString& text)
{
    const qsizetype digitsStart = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == digitsStart) {
        return std::nullopt;
    }
    // The digits are checked by hand because toLongLong ignores surrounding blanks, so " 5" would
    // otherwise be accepted.
    for (qsizetype i = digitsStart; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // Parsing in 64 bits first lets the range be tested without wrapping: 2147483647 passes,
    // 2147483648 does not, and text beyond 64 bits clears `ok`.
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return static_cast<qint32>(value);
}

// The firmware frame: the piece's offset, little-endian, then its bytes.
std::optional<Json> firmwareFrame(const DeviceRequest& request, QString* failure)
{
    const std::optional<QString> offsetText = firstValueForParam(request.url(), QStringLiteral("offset"));
    const std::optional<qint32> offset = offsetText ? decimalInt32(*offsetText) : std::nullopt;
    if (!offset) {
        *failure = QStringLiteral("firmware data needs an \"offset\" that is a 32-bit integer, got %1")
                       .arg(offsetText ? QStringLiteral("\"%1\"").arg(*offsetText) : QStringLiteral("none"));
        return std::nullopt;
    }
    if (!request.data()) {
        *failure = QStringLiteral("firmware data without bytes");
        return std::nullopt;
    }
    std::array<char, 4> prefix{};
    // Offset 258 becomes the bytes 02 01 00 00, whatever the byte order of the host.
    qToLittleEndian(*offset, prefix.data());
    Json::binary_t::container_type bytes(prefix.cbegin(), prefix.cend());
    bytes.insert(bytes.end(), request.data()->cbegin(), request.data()->cend());
    return Json::binary(std::move(bytes));
}

} // namespace

std::optional<QString> DeviceRequestMapping::methodName(const DeviceRequest& request)
{
    const std::optional<RequestUrl> path = request.requestUrl();
    const std::optional<const char*> suffix = path ? methodSuffix(*path) : std::nullopt;
    if (!suffix) {
        return std::nullopt;
    }
    return QLatin1String(methodPrefix(request.method())) + QLatin1String(*suffix);
}

std::optional<JsonRpcRequest> DeviceRequestMapping::jsonRpcRequest(const DeviceRequest& request, QString* failure)
{
    // firmwareFrame writes through its pointer without a null check, so it gets this local string;
    // the caller's `failure` may be null.
    QString reason;
    const bool binary = request.requestUrl() == RequestUrl::firmwareUpdateData;
    std::optional<Json> params;
    if (binary) {
        params = firmwareFrame(request, &reason);
    } else if (request.data()) {
        params = JsonCoding::parse(*request.data(), &reason);
        if (!params) {
            reason = QStringLiteral("the body is not JSON: %1").arg(reason);
        }
    } else {
        // No body is not a failure: the discarded value fills the optional, which passes the check
        // below, and toJson() leaves "params" out. An empty optional would mean that the request
        // cannot be expressed.
        params = Json(Json::value_t::discarded);
    }
    const std::optional<QString> method = methodName(request);
    if (!method) {
        // This replaces a reason set for the parameters, so a path without a method takes
        // precedence in the report.
        reason = QStringLiteral("no JSON-RPC method for %1").arg(request.url().path(QUrl::FullyDecoded));
    }
    if (!method || !params) {
        if (failure != nullptr) {
            *failure = reason;
        }
        return std::nullopt;
    }
    // The id is drawn after the checks, so a refused request leaves no gap in the count.
    return JsonRpcRequest(method, std::move(params), binary, JsonRpcRequest::nextIdentifier());
}

QByteArray DeviceRequestMapping::binaryFrame(const JsonRpcRequest& request)
{
    if (!request.params() || !request.params()->is_binary()) {
        return {};
    }
    const Json::binary_t& bytes = request.params()->get_binary();
    // The constructor copies the bytes, so the frame stays valid after the request is gone.
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

std::optional<RequestUrl> DeviceRequestMapping::requestUrl(const std::optional<QString>& notificationMethod)
{
    // An empty optional compares unequal to any text, so a notification without a method falls
    // through to no path.
    if (notificationMethod == QLatin1String("notification.velbrin.accessory-info")) {
        return RequestUrl::accessoryInfo;
    }
    if (notificationMethod == QLatin1String("notification.velbrin.lights")) {
        return RequestUrl::lights;
    }
    if (notificationMethod == QLatin1String("notification.velbrin.lights.settings")) {
        return RequestUrl::lightsSettings;
    }
    return std::nullopt;
}
