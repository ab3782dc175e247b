/*
 * Generates the two authority keys, has the root key sign first its own certificate and then the
 * intermediate's, and publishes the PEM files by renaming a finished folder. All keys and
 * certificates are made in memory before anything touches the disk, so a failure in the
 * cryptography leaves no folder behind. The root has to come first, because the intermediate takes
 * its issuer name and authority key identifier from it. From the staging folder's creation up to
 * the rename, each early return lets the temporary folder's destructor delete what was written.
 */
#include "securechannel/certificates/CertificateAuthorityBuilder.h"

#include "foundation/logging/Logger.h"
#include "securechannel/certificates/CACertificates.h"
#include "securechannel/certificates/OpenSslHandles.h"
#include "securechannel/certificates/P256PrivateKey.h"
#include "securechannel/certificates/X509Building.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace {

// A certificate authority certificate for `key`, signed by the issuer's key, or self-signed without an issuer.
CertificateResult<X509Certificate> makeAuthorityCertificate(const char* commonName, const P256PrivateKey& key,
                                                            const X509Certificate* issuer, const P256PrivateKey& signer,
                                                            const char* basicConstraints)
{
    // An empty result is not handled here but as the first test of the condition below.
    const std::optional<QByteArray> serial = X509Building::randomSerialNumber();
    X509Handle certificate(X509_new());
    // The name belongs to the certificate and is edited in place, so it is not freed here. It is
    // null when the allocation failed, which the condition below tests before addName can use it.
    X509_NAME* subject = certificate ? X509_get_subject_name(certificate.get()) : nullptr;
    const auto addName = [subject](int nid, const char* value) {
        return X509_NAME_add_entry_by_NID(subject, nid, V_ASN1_UTF8STRING,
                                          reinterpret_cast<const unsigned char*>(value), -1, -1, 0) == 1;
    };
    // Without an issuer the certificate stands in as its own, so the issuer name copied below is
    // the subject that the two addName calls have just filled in.
    X509* issuerCertificate = issuer != nullptr ? issuer->get() : certificate.get();
    const std::chrono::seconds now = X509Building::now(X509Building::Rounding::Down);
    // The chain runs from left to right and stops at the first failure, and its order matters. The
    // subject must be complete before it is copied as issuer name, and the public key must be set
    // before the subject key identifier, because "hash" is computed from that key.
    if (!serial || subject == nullptr || !X509Building::setVersionAndSerial(certificate.get(), *serial) ||
        !addName(NID_organizationName, "Lumidock") || !addName(NID_commonName, commonName) ||
        X509_set_issuer_name(certificate.get(), X509_get_subject_name(issuerCertificate)) != 1 ||
        !X509Building::setValidity(certificate.get(), now - CertificateAuthorityBuilder::backdating,
                                   now + CertificateAuthorityBuilder::validityPeriod) ||
        X509_set_pubkey(certificate.get(), key.get()) != 1 ||
        !X509Building::appendExtension(certificate.get(), issuerCertificate, NID_basic_constraints, basicConstraints) ||
        !X509Building::appendExtension(certificate.get(), issuerCertificate, NID_key_usage,
                                       "critical,keyCertSign,cRLSign") ||
        !X509Building::appendExtension(certificate.get(), issuerCertificate, NID_subject_key_identifier, "hash")) {
        return CertificateError::library(
            QStringLiteral("could not build the certificate '%1'").arg(QLatin1String(commonName)));
    }
    // Only a certificate with a separate issuer gets an authority key identifier. It repeats the
    // issuer's subject key identifier, which lets a verifier pick the matching issuer certificate.
    if (issuer != nullptr) {
        const Asn1OctetStringHandle keyIdentifier = X509Building::subjectKeyIdentifier(issuer->get());
        if (!keyIdentifier || !X509Building::appendAuthorityKeyIdentifier(certificate.get(), keyIdentifier.get())) {
            return CertificateError::library(
                QStringLiteral("could not identify the issuer of '%1'").arg(QLatin1String(commonName)));
        }
    }
    // Signing comes last because the signature covers all the fields and extensions set above; a
    // later change would invalidate it.
    if (!X509Building::sign(certificate.get(), signer.get())) {
        return CertificateError::library(
            QStringLiteral("could not sign the certificate '%1'").arg(QLatin1String(commonName)));
    }
    // release() gives up the handle's ownership, so the handle does not free the certificate that
    // is returned.
    return X509Certificate(certificate.release());
}

// Returns nothing on success. NewOnly turns an existing file into an error instead of overwriting
// it, and a short write counts as a failure because the written bytes are compared with the whole
// text. flush() has to precede fsync(), which cannot see data still held in Qt's own buffer.
std::optional<CertificateError> writeFile(const QDir& folder, const QString& name, const QString& pem)
{
    QFile file(folder.filePath(CACertificates::fileName(name)));
    const QByteArray text = pem.toUtf8() + '\n';
    // Synced before the folder is renamed into place, so a crash cannot leave the authority with empty files.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, CertificateAuthorityBuilder::filePermissions) ||
        file.write(text) != text.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        return CertificateError::authority(
            QStringLiteral("could not write '%1': %2").arg(file.fileName(), file.errorString()));
    }
    return std::nullopt;
}

} // namespace

std::optional<CertificateError> CertificateAuthorityBuilder::create(const QString& dataFolder,
                                                                    const QString& certificatesDirectoryName)
{
    // Both keys are drawn before either is checked; if both fail, the root key's error is the one
    // reported.
    CertificateResult<P256PrivateKey> rootKey = P256PrivateKey::generateCompactRepresentable();
    CertificateResult<P256PrivateKey> intermediateKey = P256PrivateKey::generateCompactRepresentable();
    if (!rootKey || !intermediateKey) {
        return rootKey ? intermediateKey.error() : rootKey.error();
    }
    // The root passes the same key as subject key and as signer, and no issuer, which makes it
    // self-signed.
    CertificateResult<X509Certificate> root =
        makeAuthorityCertificate("Lumidock Root CA", rootKey.value(), nullptr, rootKey.value(), "critical,CA:TRUE");
    if (!root) {
        return root.error();
    }
    // Here the signer is the root's key, not the intermediate's own. pathlen:0 lets the
    // intermediate issue leaves but no further authority below it.
    CertificateResult<X509Certificate> intermediate =
        makeAuthorityCertificate("Lumidock Intermediate CA", intermediateKey.value(), &root.value(), rootKey.value(),
                                 "critical,CA:TRUE,pathlen:0");
    if (!intermediate) {
        return intermediate.error();
    }

    // QTemporaryDir makes its folder with folderPermissions, which the authority folder keeps after the rename.
    QTemporaryDir staging(
        QDir(dataFolder)
            .filePath(stagingPrefix(certificatesDirectoryName) + QString(stagingSuffixLength, QLatin1Char('X'))));
    // QTemporaryDir replaces the six X characters with a unique suffix. The folder lies in the
    // data folder itself because rename() cannot move a folder to another file system.
    if (!staging.isValid()) {
        return CertificateError::authority(
            QStringLiteral("could not create a folder in '%1': %2").arg(dataFolder, staging.errorString()));
    }
    const QDir folder(staging.path());
    // The root's key is not in this list, so it is gone once rootKey leaves scope.
    for (const auto& [name, pem] : {std::pair{CACertificates::rootCertificateName, root->pem()},
                                    std::pair{CACertificates::intermediateCertificateName, intermediate->pem()},
                                    std::pair{CACertificates::intermediateKeyName, intermediateKey->pem()}}) {
        if (std::optional<CertificateError> error = writeFile(folder, name, pem)) {
            return error;
        }
    }
    const QString target = QDir(dataFolder).filePath(certificatesDirectoryName);
    // rename() replaces an empty folder and refuses one with content: then another process has just made the
    // authority, or the folder holds something else, and loading tells which.
    if (std::rename(QFile::encodeName(staging.path()).constData(), QFile::encodeName(target).constData()) != 0) {
        // errno is saved at once, since later calls may overwrite it before it is turned into
        // text.
        const int error = errno;
        if (error == ENOTEMPTY || error == EEXIST) {
            // Counts as success: the folder already there stays untouched, and the staging folder
            // with the new key is deleted on return.
            return std::nullopt;
        }
        return CertificateError::authority(QStringLiteral("could not move the new authority to '%1': %2")
                                               .arg(target, QString::fromUtf8(std::strerror(error))));
    }
    // The staging folder now lives on as the target, so the destructor must no longer remove
    // anything at its old path.
    staging.setAutoRemove(false);
    LD_LOG(Info, Certificates, QStringLiteral("created certificate authority in '%1'").arg(target));
    return std::nullopt;
}

// For the directory name "certs" this gives ".certs-", and a staging folder could be called
// ".certs-a1B2c3". Leftovers are recognised by the same prefix, so folders made before a change to
// it would no longer be found and removed.
QString CertificateAuthorityBuilder::stagingPrefix(const QString& certificatesDirectoryName)
{
    return QStringLiteral(".%1-").arg(certificatesDirectoryName);
}
