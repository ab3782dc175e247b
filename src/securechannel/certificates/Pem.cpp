/*
 * Turns DER bytes into PEM text and back. On the way in, a file is read and checked as UTF-8, then
 * the first PEM document is split into label, headers and DER body, and the body is handed on for
 * parsing. Failures to read the file carry the caller's error code, while failures in the PEM text
 * become library errors.
 */
#include "securechannel/certificates/Pem.h"

#include "securechannel/certificates/OpenSslHandles.h"

#include <openssl/pem.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace Pem {

QString block(const char* label, const QByteArray& der)
{
    constexpr qsizetype lineLength = 64;
    const QByteArray base64 = der.toBase64();
    QString text = QStringLiteral("-----BEGIN %1-----").arg(QLatin1String(label));
    // 100 DER bytes give 136 Base64 characters, so lines of 64, 64 and 8. Empty input runs no pass
    // and leaves just the begin and end lines.
    for (qsizetype start = 0; start < base64.size(); start += lineLength) {
        text += QLatin1Char('\n') + QLatin1String(base64.mid(start, lineLength));
    }
    return text + QStringLiteral("\n-----END %1-----").arg(QLatin1String(label));
}

CertificateResult<QByteArray> readFile(const QString& path, TLSError unreadable)
{
    if (!QFileInfo::exists(path)) {
        return CertificateError::tls(TLSError::noSuchFileOrDirectory, path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return CertificateError::tls(unreadable).inFile(path);
    }
    const QByteArray text = file.readAll();
    // Decoded only for the decoder's verdict: the PEM parser reads the bytes themselves.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder; without it hasError() would have nothing
    // to report.
    const QString decoded = utf8.decode(text);
    // readAll() has no failure result of its own, so a read error shows up only in file.error().
    if (file.error() != QFileDevice::NoError || utf8.hasError()) {
        return CertificateError::tls(unreadable).inFile(path);
    }
    return text;
}

CertificateResult<QByteArray> body(const QByteArray& text, std::initializer_list<const char*> labels, const char* what)
{
    BioHandle input(BIO_new_mem_buf(text.constData(), static_cast<int>(text.size())));
    char* label = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    if (!input || PEM_read_bio(input.get(), &label, &header, &data, &length) != 1) {
        return CertificateError::library(QStringLiteral("could not read PEM document"));
    }
    const QByteArray name(label);
    const QByteArray der(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    // Any non-empty header block counts as encrypted, since traditional encrypted PEM keeps its
    // cipher details there.
    const bool encrypted = header != nullptr && header[0] != '\0';
    OPENSSL_free(label);
    OPENSSL_free(header);
    OPENSSL_free(data);
    if (std::none_of(labels.begin(), labels.end(), [&name](const char* expected) { return name == expected; })) {
        return CertificateError::library(
            QStringLiteral("unexpected PEM label '%1' for a %2").arg(QString::fromUtf8(name), QLatin1String(what)));
    }
    if (encrypted) {
        return CertificateError::library(QStringLiteral("encrypted PEM documents are not supported"));
    }
    return der;
}

} // namespace Pem
