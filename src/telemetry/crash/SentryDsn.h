#pragma once

#include <QString>
#include <QUrl>

#include <variant>

// The address of a Sentry project: {scheme}://{public key}[:{secret}]@{host}[:{port}]/{path}{project id}. The public
// key identifies the sender and travels in the X-Sentry-Auth header only; it is never logged.
class SentryDsn final {
public:
    // The DSN, or the reason it is unusable (then crash reporting stays off). Plain http is accepted only for a
    // loopback host, so that reports never cross the network unencrypted.
    static std::variant<SentryDsn, QString> parse(const QString& text);

    const QString& scheme() const { return m_scheme; }
    const QString& publicKey() const { return m_publicKey; }
    const QString& host() const { return m_host; }
    int port() const { return m_port; }
    // The part of the path before the project id: "/" or "/sentry/".
    const QString& path() const { return m_path; }
    const QString& projectId() const { return m_projectId; }

    // Where envelopes are posted: {scheme}://{host}:{port}{path}api/{project id}/envelope/.
    QUrl envelopeUrl() const;
    // The X-Sentry-Auth header's value; `client` names the sender and its version ("lumidock/1.4.0").
    QString authHeader(const QString& client) const;

private:
    SentryDsn() = default;

    QString m_scheme;
    QString m_publicKey;
    QString m_host;
    int m_port = 0;
    QString m_path;
    QString m_projectId;
};
