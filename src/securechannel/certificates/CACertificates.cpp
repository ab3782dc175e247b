/*
 * Loads a certificate authority's root, intermediate and private key from a folder and yields them
 * only as a complete, matching set. Loading prepares the folder, resolves the three paths, reads
 * the files and finally compares the key with the intermediate certificate. The first step that
 * fails ends the load with its error, so no partly filled object is ever returned.
 */
#include "securechannel/certificates/CACertificates.h"

#include "foundation/logging/Logger.h"
#include "securechannel/certificates/CertificateAuthorityFolder.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include <QDir>
#include <QFileInfo>

namespace {

// Whether the key is the private half of the certificate's public key.
bool belongTogether(const X509Certificate& certificate, const P256PrivateKey& key)
{
    // A mismatch queues a library error, which is no one else's concern.
    ERR_set_mark();
    // Compares the public key in the certificate with the public part of the private key. Only a
    // result of 1 is a match.
    const bool match = X509_check_private_key(certificate.get(), key.get()) == 1;
    // Drops just the errors queued since the mark, so those an earlier caller has yet to read
    // remain.
    ERR_pop_to_mark();
    return match;
}

} // namespace

// Private, and called by load() only after the key has been matched to the intermediate
// certificate; a new caller would have to make that check itself.
CACertificates::CACertificates(X509Certificate rootCertificate, X509Certificate intermediateCertificate,
                               P256PrivateKey intermediatePrivateKey)
    : m_rootCertificate(std::move(rootCertificate)), m_intermediateCertificate(std::move(intermediateCertificate)),
      m_intermediatePrivateKey(std::move(intermediatePrivateKey))
{
}

// The order is relied on: load() takes index 0 as the root, 1 as the intermediate and 2 as the
// key. Changing it here alone would read the wrong files.
std::array<QString, 3> CACertificates::resourceNames()
{
    return {rootCertificateName, intermediateCertificateName, intermediateKeyName};
}

QString CACertificates::fileName(const QString& name)
{
    return name + QStringLiteral(".pem");
}

CertificateResult<QString> CACertificates::resourceURL(const QString& dataFolder, const QString& name,
                                                       const QString& certificatesDirectoryName)
{
    const QString path = QDir(dataFolder).filePath(certificatesDirectoryName + QLatin1Char('/') + fileName(name));
    // Tests only that something exists at the path; a file that cannot be read or parsed shows up
    // when it is loaded. The error carries the resource's name, not its path.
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
    // Has to come before the paths are resolved, since on first use this step makes the files they
    // point to.
    if (std::optional<CertificateError> error =
            CertificateAuthorityFolder::prepare(dataFolder, certificatesDirectoryName)) {
        return *error;
    }
    const std::array<QString, 3> names = resourceNames();
    // Every resource is resolved before any file is read.
    std::array<QString, 3> paths;
    for (size_t index = 0; index < names.size(); ++index) {
        CertificateResult<QString> path = resourceURL(dataFolder, names[index], certificatesDirectoryName);
        // With "root.crt" and "intermediate.key" both missing, the error names "root.crt", the
        // earlier in the order.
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
    // A key from another authority would sign leaves that no light set up with this root accepts, which would only
    // show as failed handshakes much later.
    if (!belongTogether(intermediate.value(), key.value())) {
        return CertificateError::authority(QStringLiteral("the private key in '%1' does not belong to the certificate "
                                                          "in '%2'")
                                               .arg(paths[2], paths[1]));
    }
    // Taking moves the contents out of the three results, so this must stay after their last use
    // in the check above.
    return CACertificates(root.take(), intermediate.take(), key.take());
}
