/*
 * Supplies the steps for filling in and signing a certificate that the caller has allocated and
 * still owns. Temporary OpenSSL objects live in owning handles, so an early return frees them.
 * Signing belongs last, because the signature covers the version, serial number, validity and
 * extensions set by the other steps.
 */
#include "securechannel/certificates/X509Building.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <QDateTime>

namespace X509Building {

std::chrono::seconds now(Rounding rounding)
{
    const qint64 milliseconds = QDateTime::currentMSecsSinceEpoch();
    // 1999 ms gives 1 s rounded down and 2 s rounded to nearest; 1499 ms gives 1 s either way.
    return std::chrono::seconds((milliseconds + (rounding == Rounding::Nearest ? 500 : 0)) / 1000);
}

std::optional<QByteArray> randomSerialNumber()
{
    constexpr int length = 20;
    QByteArray serial(length, '\0');
    // An all-zero draw (chance 2^-159) would be no positive number; drawing again is the only sound answer.
    while (serial.count('\0') == length) {
        if (RAND_bytes(reinterpret_cast<unsigned char*>(serial.data()), length) != 1) {
            // Unlike the steps that return false, this failure leaves no reasons in OpenSSL's
            // error queue.
            ERR_clear_error();
            return std::nullopt;
        }
        // A set top bit would make DER add a zero octet in front, 21 in all. The loop tests for
        // zero after this mask, so a draw of 0x80 followed by 19 zero bytes is also drawn again.
        serial[0] = static_cast<char>(static_cast<unsigned char>(serial[0]) & 0x7FU);
    }
    qsizetype leadingZeros = 0;
    // Stops within the array because the loop above guarantees a non-zero byte. 00 00 5B and 17
    // more bytes become 18 bytes starting with 5B.
    while (serial[leadingZeros] == '\0') {
        ++leadingZeros;
    }
    return serial.mid(leadingZeros);
}

bool setVersionAndSerial(X509* certificate, const QByteArray& serial)
{
    const BigNumberHandle magnitude(BN_bin2bn(reinterpret_cast<const unsigned char*>(serial.constData()),
                                              static_cast<int>(serial.size()), nullptr));
    if (!magnitude) {
        return false;
    }
    const Asn1IntegerHandle number(BN_to_ASN1_INTEGER(magnitude.get(), nullptr));
    return number && X509_set_version(certificate, X509_VERSION_3) == 1 &&
           X509_set_serialNumber(certificate, number.get()) == 1;
}

bool setValidity(X509* certificate, std::chrono::seconds notBefore, std::chrono::seconds notAfter)
{
    return ASN1_TIME_set(X509_getm_notBefore(certificate), static_cast<time_t>(notBefore.count())) != nullptr &&
           ASN1_TIME_set(X509_getm_notAfter(certificate), static_cast<time_t>(notAfter.count())) != nullptr;
}

bool appendExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer != nullptr ? issuer : certificate, certificate, nullptr, nullptr, 0);
    const X509ExtensionHandle extension(X509V3_EXT_nconf_nid(nullptr, &context, nid, value));
    // X509_add_ext stores a copy, so the handle still frees its own extension; -1 appends at the
    // end.
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

bool appendAuthorityKeyIdentifier(X509* certificate, const ASN1_OCTET_STRING* keyIdentifier)
{
    const AuthorityKeyIdHandle identifier(AUTHORITY_KEYID_new());
    if (!identifier) {
        return false;
    }
    // AUTHORITY_KEYID_free also frees keyid, so it needs its own duplicate; the caller keeps the
    // original.
    identifier->keyid = ASN1_OCTET_STRING_dup(keyIdentifier);
    if (identifier->keyid == nullptr) {
        return false;
    }
    const X509ExtensionHandle extension(X509V3_EXT_i2d(NID_authority_key_identifier, 0, identifier.get()));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

Asn1OctetStringHandle subjectKeyIdentifier(const X509* certificate)
{
    constexpr unsigned char primitiveOctetStringTag = 0x04;
    for (int index = 0; index < X509_get_ext_count(certificate); ++index) {
        X509_EXTENSION* extension = X509_get_ext(certificate, index);
        if (OBJ_obj2nid(X509_EXTENSION_get_object(extension)) != NID_subject_key_identifier) {
            continue;
        }
        const ASN1_OCTET_STRING* value = X509_EXTENSION_get_data(extension);
        const unsigned char* begin = ASN1_STRING_get0_data(value);
        const int length = ASN1_STRING_length(value);
        // Two bytes are the least a tag and a length can take. The tag test also turns away the
        // constructed form, 0x24, which the decoder below could accept.
        if (length < 2 || begin[0] != primitiveOctetStringTag) {
            continue;
        }
        const unsigned char* cursor = begin;
        Asn1OctetStringHandle identifier(d2i_ASN1_OCTET_STRING(nullptr, &cursor, length));
        // The identifier must fill the whole value: 04 14 and 20 bytes end at 22, so a 23-byte
        // value is passed over.
        if (identifier && cursor == begin + length) {
            return identifier;
        }
        // Drops the reasons for the failed decode, so that they don't turn up in a later,
        // unrelated error.
        ERR_clear_error();
    }
    return nullptr;
}

bool sign(X509* certificate, EVP_PKEY* key)
{
    // X509_sign returns the signature's length, not 1, hence the comparison with zero.
    return X509_sign(certificate, key, EVP_sha256()) > 0;
}

} // namespace X509Building
