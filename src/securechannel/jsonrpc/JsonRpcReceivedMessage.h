#pragma once

#include "securechannel/jsonrpc/JsonRpcNotification.h"
#include "securechannel/jsonrpc/JsonRpcRequest.h"
#include "securechannel/jsonrpc/JsonRpcResponse.h"

#include <memory>

// What one received text is: the reply to a request, a notification, a request from the peer, or nothing usable.
//
// A message is read as a response first and as a notification second, so a message with an id or with an "error"
// is a response and one with a method and no id is a notification. A message that carries a "method" is never a
// response, even with an id: it is the peer's own request, and taking it as a reply would complete whichever of our
// requests happens to have that id, with no result.
class JsonRpcReceivedMessage final {
public:
    enum class Kind { Response, Notification, Request, Undecodable };

    static JsonRpcReceivedMessage decode(const QByteArray& bytes);

    Kind kind() const { return m_kind; }

    // The decoded message of the kind; null for the other kinds.
    const JsonRpcResponse* response() const { return m_response.get(); }
    const JsonRpcNotification* notification() const { return m_notification.get(); }
    const JsonRpcRequest* request() const { return m_request.get(); }

    // Why an undecodable message could not be read: the reasons of every reading tried, in order.
    const QString& errors() const { return m_errors; }

private:
    JsonRpcReceivedMessage() = default;

    Kind m_kind = Kind::Undecodable;
    std::unique_ptr<JsonRpcResponse> m_response;
    std::unique_ptr<JsonRpcNotification> m_notification;
    std::unique_ptr<JsonRpcRequest> m_request;
    QString m_errors;
};
