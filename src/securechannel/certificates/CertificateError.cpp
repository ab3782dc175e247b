/*
 * Turns the different kinds of failure into one value made of a domain, a code and a text. The
 * domain tells whose code it is, so a code means nothing without it. The named factories fill in
 * the domain, and tlsError() reads it back before interpreting the code.
 */
#include "securechannel/certificates/CertificateError.h"

#include <openssl/err.h>

#include <QStringList>

CertificateError::CertificateError(QString domain, qint64 code, QString description)
    : m_domain(std::move(domain)), m_code(code), m_description(std::move(description))
{
}

CertificateError CertificateError::tls(TLSError error, const QString& detail)
{
    QString description;
    // Only the first three cases use the detail; the others ignore it.
    switch (error) {
    case TLSError::noBundledTLSCredential:
        description = QStringLiteral("Could not load TLS credential with name '%1'").arg(detail);
        break;
    case TLSError::noSuchFileOrDirectory:
        description = QStringLiteral("'%1': No such file or directory").arg(detail);
        break;
    case TLSError::cfError:
        description = QStringLiteral("Underlaying CFError: ") + detail;
        break;
    case TLSError::couldNotLoadKey:
        description = QStringLiteral("Could not load private key.");
        break;
    case TLSError::couldNotLoadCertificate:
        description = QStringLiteral("Could not load certificate.");
        break;
    case TLSError::noSubjectKeyIdentifier:
        description = QStringLiteral("No Subject Key Identifier for CA certificate.");
        break;
    }
    return {tlsErrorDomain(), static_cast<qint64>(error), description};
}

CertificateError CertificateError::library(const QString& context)
{
    // Peeking leaves the earliest error in the queue, so the loop below still lists it. With an
    // empty queue the code is 0 and the description is the context alone.
    const unsigned long first = ERR_peek_error();
    QStringList reasons;
    // Each call removes one entry until 0 ends the loop. Emptying the queue keeps these reasons
    // from being reported again with a later, unrelated failure.
    while (const unsigned long code = ERR_get_error()) {
        char text[256] = {};
        ERR_error_string_n(code, text, sizeof text);
        reasons << QString::fromUtf8(text);
    }
    const QString description =
        reasons.isEmpty() ? context : context + QStringLiteral(": ") + reasons.join(QStringLiteral("; "));
    return {QStringLiteral("OpenSSL"), static_cast<qint64>(first), description};
}

CertificateError CertificateError::invalidSignature()
{
    return {QStringLiteral("CSR.Error"), 0, QStringLiteral("The signing request's signature does not verify.")};
}

CertificateError CertificateError::authority(const QString& description)
{
    return {QStringLiteral("com.trandel.certificate.authority"), 0, description};
}

QString CertificateError::tlsErrorDomain()
{
    return QStringLiteral("com.trandel.certificate.error");
}

std::optional<TLSError> CertificateError::tlsError() const
{
    // Other domains have codes that are no TLSError, such as the 0 used by authority(), so the
    // domain must match before the cast.
    if (m_domain != tlsErrorDomain()) {
        return std::nullopt;
    }
    return static_cast<TLSError>(m_code);
}

CertificateError CertificateError::inFile(const QString& path) const
{
    // Domain and code are carried over, so tlsError() gives the same answer for the new error.
    return {m_domain, m_code, QStringLiteral("'%1': %2").arg(path, m_description)};
}
