/*
 * Builds a leaf certificate by making a signing request with a fresh key, copying its subject,
 * public key and extensions into a new certificate, and signing that with the authority's key. The
 * serial number is checked first, so an unusable one costs no key generation. Extensions are
 * appended in the order in which they are to appear, and the signature comes last because it
 * covers everything before it.
 */
#include "securechannel/certificates/CertificateCreator.h"

#include "foundation/logging/Logger.h"
#include "securechannel/certificates/CSR.h"
#include "securechannel/certificates/OpenSslHandles.h"
#include "securechannel/certificates/X509Building.h"

#include <QStringList>

namespace {

// "a:ff:3": each byte in lower-case hexadecimal without leading zeros.
QString serialText(const QByteArray& serial)
{
    QStringList bytes;
    for (const char byte : serial) {
        // The cast keeps bytes from 0x80 up positive; where char is signed, 0xff would otherwise
        // be converted as -1.
        bytes << QString::number(static_cast<unsigned char>(byte), 16);
    }
    return bytes.join(QLatin1Char(':'));
}

// RFC 5280 allows at most 20 octets for the encoded serial number, and it must be positive: a magnitude whose top
// bit is set takes one more octet for the sign.
bool isUsableSerial(const QByteArray& serial)
{
    // Leading zero bytes do not count towards the length, since the DER encoding drops them.
    qsizetype first = 0;
    while (first < serial.size() && serial[first] == '\0') {
        ++first;
    }
    // Reached both by an empty serial and by one made only of zero bytes; both stand for zero.
    if (first == serial.size()) {
        return false;
    }
    // Twenty bytes that start with 0x7f just fit, while twenty that start with 0x80 need a sign
    // octet, making 21, and are refused.
    const bool signOctet = (static_cast<unsigned char>(serial[first]) & 0x80U) != 0;
    return serial.size() - first + (signOctet ? 1 : 0) <= CertificateCreator::maximumSerialNumberOctets;
}

} // namespace

// The key must be the one that belongs to the certificate: leaves name this certificate's subject
// as issuer but are signed with this key.
CertificateCreator::CertificateCreator(X509Certificate signingCertificate, P256PrivateKey signingPrivateKey,
                                       std::chrono::seconds validityPeriod)
    : m_signingCertificate(std::move(signingCertificate)), m_signingPrivateKey(std::move(signingPrivateKey)),
      m_validityPeriod(validityPeriod)
{
}

CertificateResult<CertificateCreator::Issued> CertificateCreator::generateCertificate(bool server,
                                                                                      const QByteArray& serial) const
{
    LD_LOG(Info, Certificates,
           QStringLiteral("will create new %1 certificate with serial %2")
               .arg(server ? QStringLiteral("server") : QStringLiteral("client"), serialText(serial)));
    if (!isUsableSerial(serial)) {
        return CertificateError::library(
            QStringLiteral("serial number must be positive and at most %1 octets").arg(maximumSerialNumberOctets));
    }
    CertificateResult<CSR::Made> request = CSR::makeRequest(QStringLiteral("DE"), QStringLiteral("Velbrin"),
                                                            server ? QStringLiteral("VelbrinLightsServerLeaf")
                                                                   : QStringLiteral("VelbrinLightsClientLeaf"));
    if (!request) {
        return request.error();
    }
    // Borrowed pointers: the request and the signing certificate keep ownership, and both outlive
    // their use here.
    X509_REQ* csr = request->request.get();
    X509* issuer = m_signingCertificate.get();
    X509Handle leaf(X509_new());
    if (!leaf || !X509Building::appendExtension(leaf.get(), issuer, NID_basic_constraints, "CA:FALSE")) {
        return CertificateError::library(QStringLiteral("could not start the certificate"));
    }
    // The key usage comes from the request's first extension request, in its order.
    STACK_OF(X509_EXTENSION)* requested = X509_REQ_get_extensions(csr);
    // X509_REQ_get_extensions() returns a new stack, or null when there is none. X509_add_ext()
    // adds a copy, and -1 puts it at the end; after the first failure the remaining extensions are
    // skipped.
    bool copied = true;
    for (int index = 0; requested != nullptr && index < sk_X509_EXTENSION_num(requested); ++index) {
        copied = copied && X509_add_ext(leaf.get(), sk_X509_EXTENSION_value(requested, index), -1) == 1;
    }
    // Frees the stack with its elements, which is possible because the leaf holds copies. It runs
    // before the result is checked, so the failure path does not leak it.
    sk_X509_EXTENSION_pop_free(requested, X509_EXTENSION_free);
    if (!copied || !X509Building::appendExtension(leaf.get(), issuer, NID_ext_key_usage, "serverAuth,clientAuth")) {
        return CertificateError::library(QStringLiteral("could not add the certificate's extensions"));
    }
    // The leaf's authority key identifier has to repeat this value, so an issuer without one
    // cannot be used.
    const Asn1OctetStringHandle keyIdentifier = X509Building::subjectKeyIdentifier(issuer);
    if (!keyIdentifier) {
        return CertificateError::tls(TLSError::noSubjectKeyIdentifier);
    }
    // The clock is read twice with different rounding. At 100.6 seconds the start becomes 100, so
    // it does not lie in the future, and the end becomes 101 plus the validity period.
    const std::chrono::seconds notBefore = X509Building::now(X509Building::Rounding::Down);
    const std::chrono::seconds notAfter = X509Building::now(X509Building::Rounding::Nearest) + m_validityPeriod;
    // The authority key identifier goes first here to become the last extension, and sign() must
    // remain the final call.
    if (!X509Building::appendAuthorityKeyIdentifier(leaf.get(), keyIdentifier.get()) ||
        !X509Building::setVersionAndSerial(leaf.get(), serial) ||
        X509_set_issuer_name(leaf.get(), X509_get_subject_name(issuer)) != 1 ||
        !X509Building::setValidity(leaf.get(), notBefore, notAfter) ||
        X509_set_subject_name(leaf.get(), X509_REQ_get_subject_name(csr)) != 1 ||
        X509_set_pubkey(leaf.get(), X509_REQ_get0_pubkey(csr)) != 1 ||
        !X509Building::sign(leaf.get(), m_signingPrivateKey.get())) {
        return CertificateError::library(QStringLiteral("could not sign the certificate"));
    }
    // The key returned is the one generated with the request, whose public half was copied into
    // the leaf.
    return Issued{request->privateKey, X509Certificate(leaf.release())};
}
