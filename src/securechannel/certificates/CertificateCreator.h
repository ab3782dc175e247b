#pragma once

#include "securechannel/certificates/CertificateResult.h"
#include "securechannel/certificates/P256PrivateKey.h"
#include "securechannel/certificates/X509Certificate.h"

#include <QByteArray>

#include <chrono>

// Issues the leaf certificates of the application's authority, signed by its intermediate. Every leaf gets a new
// P-256 key and is built from a signing request for that key, so the lights see one fixed layout: the request's
// subject and key, the intermediate's subject as issuer, and exactly four extensions in this order: basic
// constraints (no authority), the request's key usage (critical), extended key usage serverAuth and clientAuth, and
// the authority key identifier taken from the intermediate's subject key identifier.
class CertificateCreator final {
public:
    // 1830 days.
    static constexpr std::chrono::seconds leafValidityPeriod{158'112'000};

    // The serial number's DER INTEGER may hold at most 20 octets, its sign octet included.
    static constexpr int maximumSerialNumberOctets = 20;

    struct Issued final {
        P256PrivateKey privateKey;
        X509Certificate certificate;
    };

    CertificateCreator(X509Certificate signingCertificate, P256PrivateKey signingPrivateKey,
                       std::chrono::seconds validityPeriod);

    // `serial` is the big-endian magnitude of the positive serial number. A serial that is zero or that needs more
    // than 20 octets as a DER INTEGER is refused. Fails with noSubjectKeyIdentifier when the intermediate carries
    // no usable subject key identifier, with invalidSignature or with the library's error.
    CertificateResult<Issued> generateCertificate(bool server, const QByteArray& serial) const;

    const X509Certificate& signingCertificate() const { return m_signingCertificate; }
    std::chrono::seconds validityPeriod() const { return m_validityPeriod; }

private:
    X509Certificate m_signingCertificate;
    P256PrivateKey m_signingPrivateKey;
    std::chrono::seconds m_validityPeriod;
};
