/*
 * Splits the text of a DSN into checked parts and builds from them the envelope address and the
 * auth header. parse() makes its checks in order and returns the reason of the first that fails,
 * so an object it returns has a host, key, port and project id for the two builders to rely on.
 */
#include "telemetry/crash/SentryDsn.h"

#include "foundation/requests/ServiceAddress.h"

std::variant<SentryDsn, QString> SentryDsn::parse(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) {
        return QStringLiteral("the DSN is not a valid address");
    }
    SentryDsn dsn;
    dsn.m_scheme = url.scheme().toLower();
    if (dsn.m_scheme != QLatin1String("https") && dsn.m_scheme != QLatin1String("http")) {
        return QStringLiteral("the DSN's scheme must be https");
    }
    dsn.m_host = url.host();
    if (dsn.m_host.isEmpty()) {
        return QStringLiteral("the DSN has no host");
    }
    if (dsn.m_scheme == QLatin1String("http") && !ServiceAddress::isLoopbackHost(dsn.m_host)) {
        return QStringLiteral("plain http is accepted only for a loopback host");
    }
    dsn.m_publicKey = url.userName();
    if (dsn.m_publicKey.isEmpty()) {
        return QStringLiteral("the DSN has no public key");
    }
    // Without a port in the text the scheme's default is stored, so envelopeUrl() can write m_port
    // unconditionally.
    dsn.m_port = url.port(dsn.m_scheme == QLatin1String("https") ? 443 : 80);
    if (dsn.m_port == 0) {
        return QStringLiteral("the DSN's port is 0");
    }
    const QString path = url.path();
    const qsizetype lastSlash = path.lastIndexOf(QLatin1Char('/'));
    // The last slash divides the path: "/sentry/42" gives the id "42" and the path "/sentry/"; a
    // path ending in a slash has no id.
    dsn.m_projectId = path.mid(lastSlash + 1);
    if (lastSlash < 0 || dsn.m_projectId.isEmpty()) {
        return QStringLiteral("the DSN has no project id");
    }
    if (url.hasQuery() || url.hasFragment()) {
        return QStringLiteral("the DSN must not have a query or fragment");
    }
    dsn.m_path = path.left(lastSlash + 1);
    return dsn;
}

QUrl SentryDsn::envelopeUrl() const
{
    QUrl url;
    url.setScheme(m_scheme);
    url.setHost(m_host);
    url.setPort(m_port);
    // m_path ends in a slash, so "/sentry/" and "42" give "/sentry/api/42/envelope/".
    url.setPath(m_path + QStringLiteral("api/") + m_projectId + QStringLiteral("/envelope/"));
    return url;
}

QString SentryDsn::authHeader(const QString& client) const
{
    return QStringLiteral("Sentry sentry_version=7, sentry_client=%1, sentry_key=%2").arg(client, m_publicKey);
}
