#pragma once

#include <QByteArray>

#include <optional>

// The head of the HTTP request that opens a WebSocket, as far as the control server judges it before the upgrade:
// the request target and the "Origin" header.
class UpgradeRequest final {
public:
    // The length of the head (up to and including the blank line) at the start of the bytes; nothing while the
    // blank line has not arrived.
    static std::optional<qsizetype> headLength(const QByteArray& bytes);
    // Nothing for a head that is no HTTP request.
    static std::optional<UpgradeRequest> parse(const QByteArray& head);

    // Allowed: an empty Origin, "null" or "file://", which the local programs that use the server send. Refused: no
    // Origin, and any other value, such as the origin of a web page ("https://example.com") that a browser sends
    // for an ordinary page's scripts. This keeps out the pages the user visits, but not every web site: a browser
    // sends "null" for an opaque origin (a sandboxed frame, a data: URL, a redirect across origins), so a web site
    // that puts its script in a sandboxed frame still reaches the server through the user's browser; so does a
    // local file opened in the browser. Nor is it any check of the peer: every program on this computer can send
    // one of the allowed values.
    static bool isOriginAllowed(const std::optional<QByteArray>& origin);

    const QByteArray& target() const { return m_target; }
    const std::optional<QByteArray>& origin() const { return m_origin; }

private:
    QByteArray m_target;
    std::optional<QByteArray> m_origin;
};
