#pragma once

#include "securechannel/certificates/CertificateResult.h"

#include <openssl/types.h>

#include <QByteArray>
#include <QString>

#include <memory>

// A parsed X.509 certificate. Copies share the one immutable OpenSSL object.
class X509Certificate final {
public:
    // Takes over the certificate.
    explicit X509Certificate(X509* certificate);

    // Reads a PEM file whose one document is labelled "CERTIFICATE". A missing file fails with
    // noSuchFileOrDirectory, an unreadable one with couldNotLoadCertificate; a wrong label or a malformed
    // certificate fails with the library's error. Every error names the file.
    static CertificateResult<X509Certificate> load(const QString& path);
    static CertificateResult<X509Certificate> fromPem(const QByteArray& text);

    X509* get() const { return m_certificate.get(); }
    QByteArray der() const;
    QString pem() const;

private:
    std::shared_ptr<X509> m_certificate;
};
