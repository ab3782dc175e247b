#pragma once

#include "securechannel/certificates/OpenSslHandles.h"

#include <QByteArray>

#include <chrono>
#include <optional>

// Steps shared by everything that builds an X.509 version 3 certificate: the authority's own certificates and the
// leaves issued under it. Each step returns false when OpenSSL refused, leaving its reasons in OpenSSL's error
// queue for CertificateError::library().
namespace X509Building {

// The current time in whole seconds. A validity that starts now is rounded down, so that a certificate is valid the
// moment it is handed out (a peer with an exact clock refuses one that starts half a second in the future); other
// instants are rounded to the nearest second, halves away from zero.
enum class Rounding { Down, Nearest };
std::chrono::seconds now(Rounding rounding);

// A random positive serial number for a new certificate: 20 bytes from the cryptographically secure generator with
// the top bit cleared and leading zero bytes dropped, so its DER INTEGER never needs more than 20 octets (RFC 5280)
// and never starts with a zero byte. Absent when the generator fails.
std::optional<QByteArray> randomSerialNumber();

// Sets the version (3) and the serial number: the bytes are the big-endian magnitude of a positive integer.
bool setVersionAndSerial(X509* certificate, const QByteArray& serial);

// Sets the validity; OpenSSL writes UTCTime for the years 1950 to 2049 and GeneralizedTime otherwise.
bool setValidity(X509* certificate, std::chrono::seconds notBefore, std::chrono::seconds notAfter);

// Appends one extension given in OpenSSL's configuration syntax ("critical,CA:TRUE", "hash", ...). The issuer is
// the certificate itself when null; both must carry their public keys for key identifiers.
bool appendExtension(X509* certificate, X509* issuer, int nid, const char* value);

// Appends a non-critical authorityKeyIdentifier holding only the key identifier.
bool appendAuthorityKeyIdentifier(X509* certificate, const ASN1_OCTET_STRING* keyIdentifier);

// The key identifier of the first subjectKeyIdentifier extension whose value decodes as a primitive OCTET STRING;
// extensions of other types and identifiers that do not decode are passed over.
Asn1OctetStringHandle subjectKeyIdentifier(const X509* certificate);

// Signs with ECDSA and SHA-256 (ecdsa-with-SHA256 for a P-256 key).
bool sign(X509* certificate, EVP_PKEY* key);

} // namespace X509Building
