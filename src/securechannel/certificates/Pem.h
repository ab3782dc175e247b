#pragma once

#include "securechannel/certificates/CertificateResult.h"

#include <QByteArray>
#include <QString>

#include <initializer_list>

// Reading and writing PEM text (RFC 7468) for the certificate and key files.
namespace Pem {

// One block: the begin line, the Base64 of the DER bytes in lines of 64 characters and the end line, joined by line
// feeds, with no line feed after the end line.
QString block(const char* label, const QByteArray& der);

// The whole text of a PEM file. A missing file fails with noSuchFileOrDirectory; a file that cannot be read or is no
// UTF-8 text fails with `unreadable`, naming the file.
CertificateResult<QByteArray> readFile(const QString& path, TLSError unreadable);

// Reads a PEM file and decodes its text with T::fromPem; every error names the file.
template <typename T> CertificateResult<T> load(const QString& path, TLSError unreadable)
{
    CertificateResult<QByteArray> text = readFile(path, unreadable);
    if (!text) {
        return text.error();
    }
    CertificateResult<T> value = T::fromPem(text.value());
    if (!value) {
        return value.error().inFile(path);
    }
    return value;
}

// The body of the first PEM document in the text, whose label must be one of `labels`; `what` names the expected
// object in the error ("certificate"). Encrypted documents are refused, so no password is ever asked for.
CertificateResult<QByteArray> body(const QByteArray& text, std::initializer_list<const char*> labels, const char* what);

// Decodes that body with an OpenSSL d2i function, which must use up all of it, into an owning handle.
template <typename Handle>
CertificateResult<Handle> decode(const QByteArray& text, std::initializer_list<const char*> labels, const char* what,
                                 typename Handle::pointer (*d2i)(typename Handle::pointer*, const unsigned char**,
                                                                 long))
{
    CertificateResult<QByteArray> der = body(text, labels, what);
    if (!der) {
        return der.error();
    }
    const auto* begin = reinterpret_cast<const unsigned char*>(der->constData());
    const unsigned char* cursor = begin;
    Handle object(d2i(nullptr, &cursor, static_cast<long>(der->size())));
    if (!object || cursor != begin + der->size()) {
        return CertificateError::library(QStringLiteral("could not parse %1").arg(QLatin1String(what)));
    }
    return object;
}

} // namespace Pem
