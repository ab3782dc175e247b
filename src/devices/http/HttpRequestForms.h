#pragma once

#include "foundation/requests/UrlRequest.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

// What one light's connection works out for a request before it goes out: the head it is sent with, and the name
// under which a socket to its host knows its peer (to find a kept connection to the same place). The update tick
// sends every light the same few polls several times a second, and for a request with the same method and URL
// both come out the same each time: they are worked out once per kind of request, the text of the address once per
// connection. A request with a body or header fields of its own (a change to the light) is worked out anew each time.
class HttpRequestForms final {
public:
    struct Form {
        QByteArray head;
        // The address's text when the connection goes to one, else the URL's host.
        QString peerName;
    };

    // The address every connection goes to, if any (see HTTPDeviceConnection).
    explicit HttpRequestForms(const std::optional<QHostAddress>& address);

    Form form(const UrlRequest& request);

private:
    struct Kind {
        QByteArray method;
        QUrl url;
        Form form;
    };

    Form formed(const UrlRequest& request) const;

    std::optional<QString> m_addressName;
    // A light is asked a handful of kinds of request; past this many, a new kind is not kept.
    static constexpr size_t maximumKinds = 16;
    std::vector<Kind> m_kinds;
};
