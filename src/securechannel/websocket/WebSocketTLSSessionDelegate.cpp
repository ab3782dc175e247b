/*
 * Supplies the TLS side of the secure channel from the certificates of a CertificateManager. For
 * each new connection sslConfiguration() puts together the authorities to trust and, when it can
 * be loaded, the client's own identity. If verifying the peer then finds errors,
 * acceptsPeerDespite() decides whether the handshake goes on. Certificates pass through
 * qtCertificates(), which leaves out those Qt cannot read, so its callers check what is left.
 */
#include "securechannel/websocket/WebSocketTLSSessionDelegate.h"

#include "foundation/logging/Logger.h"

#include <QStringList>

namespace {

// The root and the intermediate certificate that getTrustedCACertificates() converts.
constexpr qsizetype anchorCount = 2;

} // namespace

WebSocketTLSSessionDelegate::WebSocketTLSSessionDelegate(std::unique_ptr<CertificateManager> certificateManager)
    : m_certificateManager(std::move(certificateManager))
{
}

QSslConfiguration WebSocketTLSSessionDelegate::sslConfiguration()
{
    // A configuration of our own rather than the default one, which would bring the system's authorities along.
    QSslConfiguration configuration;
    configuration.setCaCertificates(getTrustedCACertificates());
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Without a usable credential the configuration is still returned, just without a client
    // certificate; whether the handshake then succeeds is up to the peer.
    if (const std::optional<ClientCredential> credential = getClientUrlCredential()) {
        configuration.setLocalCertificateChain(credential->certificateChain);
        configuration.setPrivateKey(credential->privateKey);
    }
    return configuration;
}

bool WebSocketTLSSessionDelegate::acceptsPeerDespite(const QList<QSslError>& errors)
{
    if (evaluateDeviceCredential(errors)) {
        return true;
    }
    LD_LOG(Error, JsonRpc, QStringLiteral("server certificate was not signed by server CA"));
    return false;
}

bool WebSocketTLSSessionDelegate::evaluateDeviceCredential(const QList<QSslError>& errors) const
{
    QStringList refusals;
    for (const QSslError& error : errors) {
        // A differing host name is the one error passed over; the chain must still verify. A list
        // with just HostNameMismatch is accepted, while HostNameMismatch together with
        // CertificateExpired is refused because of the second.
        if (error.error() != QSslError::HostNameMismatch) {
            refusals.append(error.errorString());
        }
    }
    // An empty list is refused too: there is no error to judge, and the log then shows "nil".
    if (errors.isEmpty() || !refusals.isEmpty()) {
        LD_LOG(Error, JsonRpc,
               QStringLiteral("could not evaluate server certificate: %1")
                   .arg(refusals.isEmpty() ? QStringLiteral("nil") : refusals.join(QStringLiteral("; "))));
        return false;
    }
    return true;
}

std::optional<WebSocketTLSSessionDelegate::ClientCredential> WebSocketTLSSessionDelegate::getClientUrlCredential() const
{
    const CertificateResult<TLSCredentials> credentials = m_certificateManager->clientCredentials();
    if (!credentials) {
        const CertificateError& error = credentials.error();
        LD_LOG(Error, Certificates,
               QStringLiteral("could not load client credentials: Error Domain=%1 Code=%2 \"%3\"")
                   .arg(error.domain())
                   .arg(error.code())
                   .arg(error.localizedDescription()));
        return std::nullopt;
    }
    if (!credentials->privateKey()) {
        LD_LOG(Error, Certificates, QStringLiteral("could not load client key"));
        return std::nullopt;
    }
    // The key is read as an elliptic curve key; PEM text that does not hold one gives a null key,
    // which the next check catches.
    ClientCredential credential{qtCertificates(credentials->trustChain()),
                                QSslKey(credentials->privateKey()->pem().toUtf8(), QSsl::Ec)};
    // Key and chain are used together or not at all. The chain can be empty here although the
    // manager returned certificates, when none of them could be converted.
    if (credential.privateKey.isNull() || credential.certificateChain.isEmpty()) {
        LD_LOG(Error, Certificates, QStringLiteral("could not create identity"));
        return std::nullopt;
    }
    return credential;
}

QList<QSslCertificate> WebSocketTLSSessionDelegate::getTrustedCACertificates() const
{
    const CACertificates& authority = m_certificateManager->caCertificates();
    const QList<QSslCertificate> anchors =
        qtCertificates({authority.rootCertificate(), authority.intermediateCertificate()});
    // A missing anchor is logged but the rest is still returned; a peer whose chain depends on the
    // missing one then fails verification.
    if (anchors.size() < anchorCount) {
        LD_LOG(Error, Certificates, QStringLiteral("could not create all trusted certificates"));
    }
    return anchors;
}

// Keeps the order of the input, which matters for the client's chain: Qt expects the leaf
// certificate first. The result is shorter than the input when a certificate is skipped.
QList<QSslCertificate> WebSocketTLSSessionDelegate::qtCertificates(const std::vector<X509Certificate>& certificates)
{
    QList<QSslCertificate> converted;
    for (const X509Certificate& certificate : certificates) {
        QSslCertificate qtCertificate(certificate.der(), QSsl::Der);
        if (qtCertificate.isNull()) {
            LD_LOG(Error, Certificates, QStringLiteral("could not create certificate"));
            continue;
        }
        converted.append(qtCertificate);
    }
    return converted;
}
