#pragma once

#include <QHostAddress>
#include <QString>
#include <QUrl>

// Where a client reaches a server of a simulated light: "scheme://address:port", nothing more.
inline QUrl serverUrl(const QString& scheme, const QHostAddress& address, quint16 port)
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(address.toString());
    url.setPort(port);
    return url;
}
