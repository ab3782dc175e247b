#pragma once

#include "securechannel/certificates/CACertificates.h"
#include "securechannel/certificates/CertificateCreator.h"
#include "securechannel/certificates/CertificateResult.h"
#include "securechannel/certificates/TLSCredentials.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// The application's certificate authority for one certificates folder, as one user of it sees it: the authority
// material, loaded once when the manager is made (and made first when the installation has none yet), and the two
// leaf identities issued from it, the server identity that the Bluetooth set-up installs on a light and the client
// identity presented to lights in the TLS handshake.
//
// Each identity is issued at its first successful read and then kept for the manager's lifetime; nothing issued is
// written anywhere, so a new manager issues new leaves with new keys. A failed issue caches nothing and the next
// read tries again.
class CertificateManager final {
public:
    // `dataFolder` is the application's data folder (defaultDataFolder() in the application; tests use their own).
    // Fails with the first error of loading or making the authority material.
    static CertificateResult<std::unique_ptr<CertificateManager>> create(const QString& certificatesDirectoryName,
                                                                         const QString& dataFolder);

    // "$XDG_DATA_HOME/Lumidock".
    static QString defaultDataFolder();

    CertificateManager(const CertificateManager&) = delete;
    CertificateManager& operator=(const CertificateManager&) = delete;

    const QString& certificatesDirectoryName() const { return m_certificatesDirectoryName; }
    const CACertificates& caCertificates() const { return m_caCertificates; }

    CertificateResult<TLSCredentials> serverCredentials();
    CertificateResult<TLSCredentials> clientCredentials();
    CertificateResult<TLSCredentials> cachedCredentials(bool server);

    // A fresh identity on every call, with a new random serial number; no caching.
    CertificateResult<TLSCredentials> generateCredentials(bool server) const;

private:
    CertificateManager(QString certificatesDirectoryName, CACertificates caCertificates);

    QString m_certificatesDirectoryName;
    CACertificates m_caCertificates;
    CertificateCreator m_certificateCreator;
    // Users that share a manager between threads still get one identity per role.
    std::mutex m_cacheMutex;
    std::optional<TLSCredentials> m_serverCredentials;
    std::optional<TLSCredentials> m_clientCredentials;
};
