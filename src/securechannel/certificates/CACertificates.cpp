#include "securechannel/certificates/CACertificates.h"

#include "foundation/logging/Logger.h"
#include "securechannel/certificates/CertificateAuthorityBuilder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

CACertificates::CACertificates(X509Certificate rootCertificate, X509Certificate intermediateCertificate,
                               P256PrivateKey intermediatePrivateKey)
    : m_rootCertificate(std::move(rootCertificate)), m_intermediateCertificate(std::move(intermediateCertificate)),
      m_intermediatePrivateKey(std::move(intermediatePrivateKey))
{
}

QString CACertificates::fileName(const QString& name)
{
    return name + QStringLiteral(".pem");
}

CertificateResult<QString> CACertificates::resourceURL(const QString& dataFolder, const QString& name,
                                                       const QString& certificatesDirectoryName)
{
    const QString path = QDir(dataFolder).filePath(certificatesDirectoryName + QLatin1Char('/') + fileName(name));
    if (!QFileInfo::exists(path)) {
        return CertificateError::tls(TLSError::noBundledTLSCredential, name);
    }
    return path;
}

CertificateResult<CACertificates> CACertificates::load(const QString& dataFolder,
                                                       const QString& certificatesDirectoryName)
{
    LD_LOG(Info, Certificates,
           QStringLiteral("CA certificates for directory name '%1'").arg(certificatesDirectoryName));
    const std::array<QString, 3> names = {rootCertificateName, intermediateCertificateName, intermediateKeyName};
    const QDir folder(QDir(dataFolder).filePath(certificatesDirectoryName));
    const bool noneExists = std::none_of(names.begin(), names.end(), [&folder](const QString& name) {
        return QFileInfo::exists(folder.filePath(fileName(name)));
    });
    if (noneExists) {
        if (std::optional<CertificateError> error =
                CertificateAuthorityBuilder::create(dataFolder, certificatesDirectoryName)) {
            return *error;
        }
    }
    // Every resource is resolved before any file is read.
    std::array<QString, 3> paths;
    for (size_t index = 0; index < names.size(); ++index) {
        CertificateResult<QString> path = resourceURL(dataFolder, names[index], certificatesDirectoryName);
        if (!path) {
            return path.error();
        }
        paths[index] = path.take();
    }
    CertificateResult<X509Certificate> root = X509Certificate::load(paths[0]);
    if (!root) {
        return root.error();
    }
    CertificateResult<X509Certificate> intermediate = X509Certificate::load(paths[1]);
    if (!intermediate) {
        return intermediate.error();
    }
    CertificateResult<P256PrivateKey> key = P256PrivateKey::load(paths[2]);
    if (!key) {
        return key.error();
    }
    return CACertificates(root.take(), intermediate.take(), key.take());
}
