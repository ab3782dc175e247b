#pragma once

#include "foundation/requests/TransportError.h"

#include <QByteArray>
#include <QString>

class Socketra;

// What a WebSocket client reports to its owner, each event once. The connection report comes from inside
// Socketra::connect(); every other report comes later from the event loop of the client's thread.
class WebSocketConnectionDelegate {
public:
    virtual ~WebSocketConnectionDelegate() = default;

    virtual void webSocketDidConnect(Socketra& connection) = 0;
    virtual void webSocketDidDisconnect(Socketra& connection, int closeCode) = 0;
    virtual void webSocketDidReceiveError(Socketra& connection, const TransportError& error) = 0;
    virtual void webSocketDidReceivePong(Socketra& connection) = 0;
    virtual void webSocketDidReceiveMessage(Socketra& connection, const QString& string) = 0;
    virtual void webSocketDidReceiveMessage(Socketra& connection, const QByteArray& data) = 0;
};
