#pragma once

#include <QList>
#include <QSslConfiguration>
#include <QSslError>

// Answers the TLS questions of a secure WebSocket client: what to trust and which identity to present (asked once
// per new connection, before its handshake), and whether a handshake may go on despite the errors that verifying
// the peer found.
class WebSocketSessionDelegate {
public:
    virtual ~WebSocketSessionDelegate() = default;

    virtual QSslConfiguration sslConfiguration() = 0;
    virtual bool acceptsPeerDespite(const QList<QSslError>& errors) = 0;
};
