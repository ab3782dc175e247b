#pragma once

#include "securechannel/certificates/CertificateResult.h"
#include "securechannel/certificates/P256PrivateKey.h"

#include <openssl/x509.h>

#include <QByteArray>
#include <QString>

#include <memory>

// A PKCS #10 certificate signing request for a new P-256 key, laid out the way the lights expect their leaves'
// subjects: country, state "0", locality "0", organisation and common name, each its own relative distinguished
// name, the first three as PrintableString and the last two as UTF8String, and one requested extension (key usage
// digitalSignature and keyEncipherment, critical). Copies share the one immutable OpenSSL object.
class CSR final {
public:
    struct Made;

    // Fails with the library's error (for example a country text with characters outside PrintableString) or
    // with invalidSignature when the new request does not verify with its own key.
    static CertificateResult<Made> makeRequest(const QString& countryName, const QString& organizationName,
                                               const QString& commonName);

    X509_REQ* get() const { return m_request.get(); }
    QByteArray der() const;
    QString pem() const;

private:
    explicit CSR(X509_REQ* request);

    std::shared_ptr<X509_REQ> m_request;
};

struct CSR::Made final {
    CSR request;
    P256PrivateKey privateKey;
};
