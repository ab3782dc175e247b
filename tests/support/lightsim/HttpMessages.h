#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The two halves of one HTTP/1.1 exchange as the simulated light sees them, free of sockets so that the parser and
// the light's API can be used and tested without a network.

struct HttpRequest final {
    QByteArray method;
    QString path;  // the target before any "?", as sent (the light's paths need no percent-decoding)
    QString query; // the text after the "?", empty when there is none
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers; // in arrival order; names as sent
    QByteArray body;
    bool keepAlive = true;

    // The value of the first header with that name, compared without letter case; empty when there is none.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
};

// Named apart from the application's own HttpResponse: tests link both, and two classes of one name would break
// the one-definition rule.
struct LightHttpResponse final {
    LightHttpResponse() = default;
    LightHttpResponse(int status, QByteArray body, QList<QPair<QByteArray, QByteArray>> headers = {})
        : status(status), body(std::move(body)), headers(std::move(headers))
    {
    }

    int status = 200;
    QByteArray body;                              // sent with "Content-Type: application/json" when not empty
    QList<QPair<QByteArray, QByteArray>> headers; // sent after the server's own
};
