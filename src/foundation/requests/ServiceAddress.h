#pragma once

#include <QString>
#include <QUrl>

// The rule for the outside services' addresses that come from the configuration: https, or plain http to a loopback
// host only (a local test service), so that nothing crosses the network unencrypted.
class ServiceAddress final {
public:
    ServiceAddress() = delete;

    static bool isLoopbackHost(const QString& host);
    // Empty when the address may be used, else the reason.
    static QString refusal(const QUrl& url);
};
