#pragma once

#include <QString>
#include <QVariantMap>

// Why a connection could not deliver a request or its reply (timeout, refused connection, a USB frame error, a
// JSON-RPC error): an error domain, a code within it, a readable description and details for callers that tell
// cases apart.
struct TransportError final {
    QString domain;
    qint64 code = 0;
    QString description;
    QVariantMap userInfo;

    // The form log lines show: Error Domain=<domain> Code=<code> "<description>".
    QString text() const;
};
