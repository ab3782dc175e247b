#pragma once

#include "securechannel/certificates/CertificateResult.h"

#include <openssl/types.h>

#include <QByteArray>
#include <QString>

#include <memory>

// A P-256 (prime256v1) signing private key. Copies share the one immutable OpenSSL key.
class P256PrivateKey final {
public:
    // Takes over the key, which must be a P-256 key.
    explicit P256PrivateKey(EVP_PKEY* key);

    // A new key whose public point has a compact representation: of the two points with its x coordinate it has
    // the smaller y coordinate (y <= p - y), so x alone identifies it.
    static CertificateResult<P256PrivateKey> generateCompactRepresentable();

    // Reads a PEM file holding a PKCS #8 "PRIVATE KEY" or a SEC 1 "EC PRIVATE KEY" on P-256. A missing file fails
    // with noSuchFileOrDirectory, an unreadable one with couldNotLoadKey; anything else that is wrong fails with
    // the library's error. Every error names the file.
    static CertificateResult<P256PrivateKey> load(const QString& path);
    static CertificateResult<P256PrivateKey> fromPem(const QByteArray& text);

    EVP_PKEY* get() const { return m_key.get(); }

    // The key in PKCS #8 PEM form ("PRIVATE KEY").
    QString pem() const;

    // The DER SubjectPublicKeyInfo of the public key, which identifies the key.
    QByteArray publicKeyDer() const;

private:
    std::shared_ptr<EVP_PKEY> m_key;
};
