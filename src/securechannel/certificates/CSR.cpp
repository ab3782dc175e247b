/*
 * Makes a signed PKCS #10 certificate request together with a new P-256 key, and encodes a request
 * as DER or PEM. The subject is built first, then the key, then the request that joins the two,
 * which is signed and checked against its own public key before it is returned. OpenSSL objects
 * are held by handles on the way, so the early returns release them.
 */
#include "securechannel/certificates/CSR.h"

#include "securechannel/certificates/OpenSslHandles.h"
#include "securechannel/certificates/Pem.h"

#include <openssl/err.h>

namespace {

// Adds one attribute as its own relative distinguished name. PrintableString values are checked for its
// character set (letters, digits, blank and ' ( ) + , - . / : = ?) before they are stored.
bool appendName(X509_NAME* name, int nid, const QString& value, int stringType)
{
    const QByteArray utf8 = value.toUtf8();
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.constData());
    const int length = static_cast<int>(utf8.size());
    // With no output given, this call only reports which string type would fit. "DE" passes, while
    // "D_" is refused because of the underscore. The check is needed because the call below stores
    // the bytes under the given type without testing them.
    if (stringType == V_ASN1_PRINTABLESTRING &&
        ASN1_mbstring_copy(nullptr, bytes, length, MBSTRING_UTF8, B_ASN1_PRINTABLESTRING) != V_ASN1_PRINTABLESTRING) {
        return false;
    }
    // The -1 appends at the end, so the subject keeps the order of the calls.
    return X509_NAME_add_entry_by_NID(name, nid, stringType, bytes, length, -1, 0) == 1;
}

bool requestKeyUsage(X509_REQ* request)
{
    // The leading "critical" is not a usage: it marks the extension as one that a reader must not
    // ignore if it does not understand it.
    const X509ExtensionHandle keyUsage(
        X509V3_EXT_nconf_nid(nullptr, nullptr, NID_key_usage, "critical,digitalSignature,keyEncipherment"));
    STACK_OF(X509_EXTENSION)* extensions = sk_X509_EXTENSION_new_null();
    // The request stores its own encoding of the list, so both the stack and the extension can be
    // released afterwards. The tests short-circuit, so a missing extension or stack is never
    // pushed or added.
    const bool added = keyUsage && extensions != nullptr && sk_X509_EXTENSION_push(extensions, keyUsage.get()) > 0 &&
                       X509_REQ_add_extensions(request, extensions) == 1;
    // The stack only borrowed the extension, which its handle releases.
    sk_X509_EXTENSION_free(extensions);
    return added;
}

} // namespace

// Takes over the request, which the caller must not free.
CSR::CSR(X509_REQ* request) : m_request(request, X509_REQ_free) {}

CertificateResult<CSR::Made> CSR::makeRequest(const QString& countryName, const QString& organizationName,
                                              const QString& commonName)
{
    const X509NameHandle subject(X509_NAME_new());
    if (!subject || !appendName(subject.get(), NID_countryName, countryName, V_ASN1_PRINTABLESTRING) ||
        !appendName(subject.get(), NID_stateOrProvinceName, QStringLiteral("0"), V_ASN1_PRINTABLESTRING) ||
        !appendName(subject.get(), NID_localityName, QStringLiteral("0"), V_ASN1_PRINTABLESTRING) ||
        !appendName(subject.get(), NID_organizationName, organizationName, V_ASN1_UTF8STRING) ||
        !appendName(subject.get(), NID_commonName, commonName, V_ASN1_UTF8STRING)) {
        return CertificateError::library(QStringLiteral("could not build the request's subject"));
    }
    // Generated only once the subject stands, so a name that is refused costs no key.
    CertificateResult<P256PrivateKey> key = P256PrivateKey::generateCompactRepresentable();
    if (!key) {
        return key.error();
    }
    X509RequestHandle request(X509_REQ_new());
    // Signing comes last because the signature covers the version, subject, public key and
    // extensions; a later change would invalidate it. It returns the signature's length, hence the
    // test against zero instead of 1.
    if (!request || X509_REQ_set_version(request.get(), X509_REQ_VERSION_1) != 1 ||
        X509_REQ_set_subject_name(request.get(), subject.get()) != 1 ||
        X509_REQ_set_pubkey(request.get(), key->get()) != 1 || !requestKeyUsage(request.get()) ||
        X509_REQ_sign(request.get(), key->get(), EVP_sha256()) <= 0) {
        return CertificateError::library(QStringLiteral("could not build the signing request"));
    }
    if (X509_REQ_verify(request.get(), X509_REQ_get0_pubkey(request.get())) != 1) {
        ERR_clear_error();
        return CertificateError::invalidSignature();
    }
    // The request's ownership passes from the handle to the result, and the private key travels
    // beside it because the request holds only the public half.
    return Made{CSR(request.release()), key.take()};
}

QByteArray CSR::der() const
{
    return encodeDer<X509_REQ>(m_request.get(), i2d_X509_REQ);
}

QString CSR::pem() const
{
    // Wraps the DER form, so both encodings describe the same signed request.
    return Pem::block("CERTIFICATE REQUEST", der());
}
