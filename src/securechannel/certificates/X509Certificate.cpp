/*
 * Wraps an OpenSSL certificate in a shared handle and converts it between PEM, DER and the parsed
 * form, leaving file access, label checks and parsing to the Pem helpers.
 */
#include "securechannel/certificates/X509Certificate.h"

#include "securechannel/certificates/OpenSslHandles.h"
#include "securechannel/certificates/Pem.h"

X509Certificate::X509Certificate(X509* certificate) : m_certificate(certificate, X509_free) {}

CertificateResult<X509Certificate> X509Certificate::load(const QString& path)
{
    return Pem::load<X509Certificate>(path, TLSError::couldNotLoadCertificate);
}

CertificateResult<X509Certificate> X509Certificate::fromPem(const QByteArray& text)
{
    CertificateResult<X509Handle> certificate = Pem::decode<X509Handle>(text, {"CERTIFICATE"}, "certificate", d2i_X509);
    if (!certificate) {
        return certificate.error();
    }
    // release() gives up the handle's ownership as the shared pointer takes it, so X509_free runs
    // once, when the last copy goes.
    return X509Certificate(certificate->release());
}

QByteArray X509Certificate::der() const
{
    return encodeDer<X509>(m_certificate.get(), i2d_X509);
}

QString X509Certificate::pem() const
{
    return Pem::block("CERTIFICATE", der());
}
