/*
 * Loads the authority once and issues from it one server and one client credential, each made on
 * first request and then served from a cache. A request goes through the locked cache to
 * generateCredentials(), which draws a serial number, has the leaf issued and attaches its chain.
 * The cache mutex is the only lock taken here, and generation runs while it is held.
 */
#include "securechannel/certificates/CertificateManager.h"

#include "foundation/logging/Logger.h"
#include "securechannel/certificates/X509Building.h"

#include <QDir>
#include <QStandardPaths>

// The creator is built from m_caCertificates, not from the parameter, which has been moved from by
// then. Members are initialised in declaration order, so m_caCertificates must stay declared
// before m_certificateCreator.
CertificateManager::CertificateManager(QString certificatesDirectoryName, CACertificates caCertificates)
    : m_certificatesDirectoryName(std::move(certificatesDirectoryName)), m_caCertificates(std::move(caCertificates)),
      m_certificateCreator(m_caCertificates.intermediateCertificate(), m_caCertificates.intermediatePrivateKey(),
                           CertificateCreator::leafValidityPeriod)
{
}

CertificateResult<std::unique_ptr<CertificateManager>>
CertificateManager::create(const QString& certificatesDirectoryName, const QString& dataFolder)
{
    LD_LOG(Info, Certificates, QStringLiteral("manager for directory name '%1'").arg(certificatesDirectoryName));
    CertificateResult<CACertificates> caCertificates = CACertificates::load(dataFolder, certificatesDirectoryName);
    if (!caCertificates) {
        return caCertificates.error();
    }
    return std::unique_ptr<CertificateManager>(
        new CertificateManager(certificatesDirectoryName, caCertificates.take()));
}

QString CertificateManager::defaultDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Lumidock"));
}

CertificateResult<TLSCredentials> CertificateManager::serverCredentials()
{
    return cachedCredentials(true);
}

CertificateResult<TLSCredentials> CertificateManager::clientCredentials()
{
    return cachedCredentials(false);
}

CertificateResult<TLSCredentials> CertificateManager::cachedCredentials(bool server)
{
    // Held through generation as well, so two threads asking at once for the same role get the
    // same certificate instead of one each.
    const std::lock_guard lock(m_cacheMutex);
    std::optional<TLSCredentials>& cache = server ? m_serverCredentials : m_clientCredentials;
    if (cache) {
        return *cache;
    }
    CertificateResult<TLSCredentials> credentials = generateCredentials(server);
    // Only a success is stored; after a failure the cache stays empty and the next request tries
    // again.
    if (credentials) {
        cache = credentials.value();
    }
    return credentials;
}

CertificateResult<TLSCredentials> CertificateManager::generateCredentials(bool server) const
{
    const std::optional<QByteArray> serial = X509Building::randomSerialNumber();
    if (!serial) {
        return CertificateError::library(QStringLiteral("could not draw a serial number"));
    }
    CertificateResult<CertificateCreator::Issued> issued = m_certificateCreator.generateCertificate(server, *serial);
    if (!issued) {
        return issued.error();
    }
    // The chain starts with the leaf, followed by the intermediate that signed it. The root is
    // left out, so the peer must already have it to verify the chain up to it.
    return TLSCredentials(issued->certificate, m_certificatesDirectoryName, issued->privateKey,
                          {issued->certificate, m_caCertificates.intermediateCertificate()});
}
