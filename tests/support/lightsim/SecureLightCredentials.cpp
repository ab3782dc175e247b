#include "tests/support/lightsim/SecureLightCredentials.h"

#include "securechannel/certificates/CertificateManager.h"

std::optional<SecureLightCredentials> SecureLightCredentials::issue(const QString& certificatesDirectoryName,
                                                                    const QString& dataFolder, QString* error)
{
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
    SecureLightCredentials credentials;
    credentials.certificateChain =
        QSslCertificate::fromData(server->trustChainPEM().value_or(QString()).toUtf8(), QSsl::Pem);
    if (server->privateKey()) {
        credentials.privateKey = QSslKey(server->privateKey()->pem().toUtf8(), QSsl::Ec);
    }
    credentials.trustedRoots =
        QSslCertificate::fromData(manager.value()->caCertificates().rootCertificate().pem().toUtf8(), QSsl::Pem);
    if (credentials.certificateChain.size() != 2 || credentials.privateKey.isNull() ||
        credentials.trustedRoots.size() != 1) {
        return fail(QStringLiteral("the issued server identity does not convert to Qt's certificate and key"));
    }
    return credentials;
}
