#pragma once

#include "remote/RemoteMethods.h"

#include <QByteArray>

#include <optional>

class JsonRpcMessage;
class JsonRpcRequest;

// The socket-free half of the control server: one received text frame in, at most one encoded reply out.
//
// A frame that is not one JSON-RPC 2.0 request object gets -32700 "Parse Error" without an id. A request without a
// method gets no reply at all, nor does a request to "getDeviceConfiguration" or "setDeviceConfiguration" whose
// "params" lack a usable "deviceID" (or "lights"): clients have always been answered that way. An unknown method
// gets -32601; the methods' own errors come back with the request's id, which is always written as a string.
//
// Main thread only.
class RemoteProtocolHandler final {
public:
    struct Reply {
        QByteArray text;
        bool isError = false;
    };

    explicit RemoteProtocolHandler(RemoteMethods& methods);

    std::optional<Reply> handleText(const QByteArray& text) const;

    // The compact wire form of a message, "/" written as "\/" as clients have always received it.
    static QByteArray convertToData(const JsonRpcMessage& message);

private:
    // Nothing when the request gets no reply.
    std::optional<RemoteMethods::Result> dispatch(const JsonRpcRequest& request) const;

    RemoteMethods& m_methods;
};
