#pragma once

#include "foundation/requests/DeviceRequest.h"
#include "foundation/requests/RequestUrl.h"
#include "securechannel/jsonrpc/JsonRpcRequest.h"

#include <QString>

#include <optional>

// How a light's device requests travel over the secure channel, and what its pushed notifications stand for.
//
// The method name is "get.", "put." or "post." followed by the path with dots for slashes ("put.velbrin.lights");
// only the seven paths a secure light serves have one. The JSON body becomes the parameters. A firmware piece goes
// out as one binary frame: its byte offset as a signed 32-bit little-endian number, then the piece's bytes; the
// light places the piece by that offset alone, so a piece without a usable offset is not sent at all.
class DeviceRequestMapping final {
public:
    DeviceRequestMapping() = delete;

    // The JSON-RPC method of the request, or nothing for a path that has none.
    static std::optional<QString> methodName(const DeviceRequest& request);

    // The JSON-RPC form of the request with a fresh id, or nothing (and the reason in `failure`) when the request
    // cannot be expressed: no method for its path, a body that is not JSON, or firmware data without bytes or
    // without an "offset" that is a decimal 32-bit signed integer. A request that cannot be expressed uses up no id.
    // A firmware piece is a `binary` request whose parameters hold the frame's bytes.
    static std::optional<JsonRpcRequest> jsonRpcRequest(const DeviceRequest& request, QString* failure);

    // The frame bytes of a binary request.
    static QByteArray binaryFrame(const JsonRpcRequest& request);

    // The document a pushed notification carries: exact, case-sensitive names only.
    static std::optional<RequestUrl> requestUrl(const std::optional<QString>& notificationMethod);
};
