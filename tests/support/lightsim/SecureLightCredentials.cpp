/*
 * Obtains a server identity from the certificate manager and converts it from PEM text into Qt's
 * certificate and key types. issue() goes through manager, server credentials and conversion in
 * that order, stopping at the first failure. The conversion is left to fromPem(), which can also
 * be called directly with texts from elsewhere.
 */
#include "tests/support/lightsim/SecureLightCredentials.h"

#include "securechannel/certificates/CertificateManager.h"

std::optional<SecureLightCredentials> SecureLightCredentials::issue(const QString& certificatesDirectoryName,
                                                                    const QString& dataFolder, QString* error)
{
    // Lets each step report and return in one statement; the text is dropped when the caller gave
    // no error pointer.
    const auto fail = [error](const QString& why) -> std::optional<SecureLightCredentials> {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    CertificateResult<std::unique_ptr<CertificateManager>> manager =
        CertificateManager::create(certificatesDirectoryName, dataFolder);
    if (!manager) {
        return fail(manager.error().localizedDescription());
    }
    CertificateResult<TLSCredentials> server = manager.value()->serverCredentials();
    if (!server) {
        return fail(server.error().localizedDescription());
    }
    std::optional<SecureLightCredentials> credentials = fromPem(
        server->trustChainPEM().value_or(QString()), server->privateKey() ? server->privateKey()->pem() : QString(),
        manager.value()->caCertificates().rootCertificate().pem());
    if (!credentials) {
        return fail(QStringLiteral("the issued server identity does not convert to Qt's certificate and key"));
    }
    return credentials;
}

std::optional<SecureLightCredentials> SecureLightCredentials::fromPem(const QString& chain, const QString& key,
                                                                      const QString& root)
{
    SecureLightCredentials credentials;
    credentials.certificateChain = QSslCertificate::fromData(chain.toUtf8(), QSsl::Pem);
    // The algorithm must be named for QSslKey to read the text; a key of another kind comes out
    // null.
    credentials.privateKey = QSslKey(key.toUtf8(), QSsl::Ec);
    credentials.trustedRoots = QSslCertificate::fromData(root.toUtf8(), QSsl::Pem);
    // Unparsable PEM gives a short list or null key instead of an error, so the counts detect it.
    if (credentials.certificateChain.size() != 2 || credentials.privateKey.isNull() ||
        credentials.trustedRoots.size() != 1) {
        return std::nullopt;
    }
    return credentials;
}
