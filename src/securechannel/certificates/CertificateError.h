#pragma once

#include <QString>

#include <optional>

// The errors of the certificate code itself, with their codes in the domain "com.trandel.certificate.error".
enum class TLSError {
    couldNotLoadKey = 1001,
    couldNotLoadCertificate = 1002,
    noSubjectKeyIdentifier = 1003,
    noBundledTLSCredential = 1004,
    noSuchFileOrDirectory = 1005,
    cfError = 1006,
};

// Why a certificate operation failed, as an error object with a domain, a code and a description. Besides the
// `TLSError` cases it carries the crypto library's own errors unchanged (their domain is "OpenSSL"), the signing
// request's failed self-check and the installation's authority on disk that could not be written or does not hold
// together.
class CertificateError final {
public:
    // `detail` is the resource name (noBundledTLSCredential), the file path (noSuchFileOrDirectory) or the
    // underlying error's description (cfError); the other cases take none.
    static CertificateError tls(TLSError error, const QString& detail = {});

    // The crypto library's error: the context followed by the reasons queued by the failed call, which are consumed.
    static CertificateError library(const QString& context);

    // A new signing request whose signature does not verify with its own public key.
    static CertificateError invalidSignature();

    // A file or folder of a new authority could not be written, or the files of one do not belong together.
    static CertificateError authority(const QString& description);

    static QString tlsErrorDomain();

    const QString& domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    const QString& localizedDescription() const { return m_description; }

    // The case, when the error is one of the certificate code's own.
    std::optional<TLSError> tlsError() const;

    // The same error about the file at `path`: its description is preceded by the path in single quotes, as the
    // description of noSuchFileOrDirectory is, so that a damaged file is named wherever the error is shown.
    CertificateError inFile(const QString& path) const;

private:
    CertificateError(QString domain, qint64 code, QString description);

    QString m_domain;
    qint64 m_code;
    QString m_description;
};
