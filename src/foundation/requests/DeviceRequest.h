#pragma once

#include "foundation/requests/RequestMethod.h"
#include "foundation/requests/RequestUrl.h"
#include "foundation/requests/UrlRequest.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// One exchange with a light, whatever the transport: a method, the light's base URL followed by one of its API
// paths, and an optional body. The connection that sends it and the handlers that wait for its reply share one
// instance (std::shared_ptr); it is not changed once it has been handed to a connection.
class DeviceRequest final {
public:
    DeviceRequest(RequestMethod method, QUrl url, std::optional<QByteArray> data = std::nullopt);
    DeviceRequest(const DeviceRequest&) = delete;
    DeviceRequest& operator=(const DeviceRequest&) = delete;

    RequestMethod method() const { return m_method; }
    const QUrl& url() const { return m_url; }
    const std::optional<QByteArray>& data() const { return m_data; }

    // Whether the body is zlib-compressed ("Content-Encoding: deflate"); set for compressed scene uploads.
    bool isDeflated() const;
    void setDeflated(bool deflated);

    // The URL's decoded path as one of the light's API paths, or nothing.
    std::optional<RequestUrl> requestUrl() const;

    // A fresh network request for the HTTP connection, with the transfer timeout given (the user default
    // "httpRequestTimeout"; none above zero means the connection's default); no header fields besides the request's
    // own (in particular no content type).
    UrlRequest urlRequest(std::chrono::duration<double> timeout) const;

private:
    RequestMethod m_method;
    QUrl m_url;
    std::optional<QByteArray> m_data;
    // Absent until a header is set; only "Content-Encoding" is ever put here.
    std::optional<QMap<QString, QString>> m_headers;
};
