#pragma once

#include "securechannel/certificates/CertificateResult.h"
#include "securechannel/certificates/P256PrivateKey.h"
#include "securechannel/certificates/X509Certificate.h"

#include <QString>

#include <array>

// The authority material of one certificates folder: the root certificate, the intermediate certificate and the
// intermediate's private key, read from "root.crt.pem", "intermediate.crt.pem" and "intermediate.key.pem" in the
// folder `certificatesDirectoryName` of the data folder.
//
// Each installation is its own authority: when none of the three files exists, a new root and intermediate are made
// there first (see CertificateAuthorityFolder). A folder that holds only some of them is never replaced, because
// the lights set up earlier trust the root it was made with; loading it fails and names the first missing file.
// Neither is one whose key does not belong to its intermediate certificate: that fails naming both files.
class CACertificates final {
public:
    static CertificateResult<CACertificates> load(const QString& dataFolder, const QString& certificatesDirectoryName);

    // The path of one resource ("root.crt", ...), or noBundledTLSCredential when it does not exist.
    static CertificateResult<QString> resourceURL(const QString& dataFolder, const QString& name,
                                                  const QString& certificatesDirectoryName);

    const X509Certificate& rootCertificate() const { return m_rootCertificate; }
    const X509Certificate& intermediateCertificate() const { return m_intermediateCertificate; }
    const P256PrivateKey& intermediatePrivateKey() const { return m_intermediatePrivateKey; }

    static inline const QString rootCertificateName = QStringLiteral("root.crt");
    static inline const QString intermediateCertificateName = QStringLiteral("intermediate.crt");
    static inline const QString intermediateKeyName = QStringLiteral("intermediate.key");
    // The three in the order they are resolved and read.
    static std::array<QString, 3> resourceNames();

    // The file name of a resource: the name followed by ".pem".
    static QString fileName(const QString& name);

private:
    CACertificates(X509Certificate rootCertificate, X509Certificate intermediateCertificate,
                   P256PrivateKey intermediatePrivateKey);

    X509Certificate m_rootCertificate;
    X509Certificate m_intermediateCertificate;
    P256PrivateKey m_intermediatePrivateKey;
};
