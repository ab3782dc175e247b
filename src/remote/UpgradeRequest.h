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

    // Only pages that carry no web origin may connect: an empty Origin, "null" (a sandboxed or opaque origin) or
    // "file://" (a local file). A request without an Origin, or with a web page's, is refused, so that no web site
    // the user visits can drive the lights through the user's browser.
    static bool isOriginAllowed(const std::optional<QByteArray>& origin);

    const QByteArray& target() const { return m_target; }
    const std::optional<QByteArray>& origin() const { return m_origin; }

private:
    QByteArray m_target;
    std::optional<QByteArray> m_origin;
};
