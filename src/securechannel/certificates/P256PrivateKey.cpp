/*
 * Makes, reads and writes P-256 keys through OpenSSL's EVP interface. Generation draws keys until
 * one has the smaller y coordinate; reading goes from the PEM helpers through OpenSSL's DER parser
 * to a curve check. Both routes end in the constructor, which takes ownership of the raw key and
 * ends the process on a wrong curve, so the curve has to be settled beforehand.
 */
#include "securechannel/certificates/P256PrivateKey.h"

#include "securechannel/certificates/OpenSslHandles.h"
#include "securechannel/certificates/Pem.h"

#include <openssl/core_names.h>

#include <cstring>

namespace {

constexpr const char* curveName = "prime256v1";

// The type test comes first, so an RSA key is refused before it is asked for a group name.
bool isP256(EVP_PKEY* key)
{
    char group[64] = {};
    size_t length = 0;
    return EVP_PKEY_is_a(key, "EC") == 1 && EVP_PKEY_get_group_name(key, group, sizeof group, &length) == 1 &&
           std::strcmp(group, curveName) == 0;
}

// True when 2y < p for the key's public point, the smaller of the two y coordinates for its x.
std::optional<bool> isCompactRepresentable(EVP_PKEY* key)
{
    static constexpr const char* prime = "FFFFFFFF00000001000000000000000000000000FFFFFFFFFFFFFFFFFFFFFFFF";
    BIGNUM* rawY = nullptr;
    BIGNUM* rawP = nullptr;
    if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_Y, &rawY) != 1 || BN_hex2bn(&rawP, prime) == 0) {
        // y may already be allocated when the second call fails; BN_free accepts null, so this
        // covers both failures.
        BN_free(rawY);
        return std::nullopt;
    }
    const BigNumberHandle y(rawY);
    const BigNumberHandle p(rawP);
    const BigNumberHandle twiceY(BN_new());
    if (!twiceY || BN_lshift1(twiceY.get(), y.get()) != 1) {
        return std::nullopt;
    }
    // p is odd, so 2y can't equal p and exactly one of y and p - y passes. With p = 23, y = 11
    // gives 22 < 23 and passes, while its partner 12 gives 24 and fails.
    return BN_cmp(twiceY.get(), p.get()) < 0;
}

} // namespace

P256PrivateKey::P256PrivateKey(EVP_PKEY* key) : m_key(key, EVP_PKEY_free)
{
    if (!isP256(key)) {
        qFatal("P256PrivateKey made from a key that is not on P-256");
    }
}

CertificateResult<P256PrivateKey> P256PrivateKey::generateCompactRepresentable()
{
    // Half of all keys qualify, so a handful of draws always suffices; the bound only guards a broken generator.
    constexpr int attempts = 64;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        EvpKeyHandle key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curveName));
        if (!key) {
            break;
        }
        const std::optional<bool> compact = isCompactRepresentable(key.get());
        if (!compact) {
            break;
        }
        if (*compact) {
            return P256PrivateKey(key.release());
        }
    }
    return CertificateError::library(QStringLiteral("could not generate a P-256 key"));
}

CertificateResult<P256PrivateKey> P256PrivateKey::load(const QString& path)
{
    return Pem::load<P256PrivateKey>(path, TLSError::couldNotLoadKey);
}

CertificateResult<P256PrivateKey> P256PrivateKey::fromPem(const QByteArray& text)
{
    CertificateResult<EvpKeyHandle> key =
        Pem::decode<EvpKeyHandle>(text, {"PRIVATE KEY", "EC PRIVATE KEY"}, "private key", d2i_AutoPrivateKey);
    if (!key) {
        return key.error();
    }
    // Checked here because file contents are input: a key on another curve must come back as an
    // error, not reach the constructor's qFatal.
    if (!isP256(key->get())) {
        return CertificateError::library(QStringLiteral("private key is not a P-256 key"));
    }
    return P256PrivateKey(key->release());
}

QString P256PrivateKey::pem() const
{
    // i2d_PrivateKey writes the SEC 1 form for EC keys; PKCS #8 is the form other tools and TLS stacks expect.
    const auto pkcs8 = [](const EVP_PKEY* key, unsigned char** out) {
        // A failed conversion leaves info null and yields -1, which encodeDer treats as fatal; the
        // free function accepts null.
        PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
        const int length = info == nullptr ? -1 : i2d_PKCS8_PRIV_KEY_INFO(info, out);
        PKCS8_PRIV_KEY_INFO_free(info);
        return length;
    };
    return Pem::block("PRIVATE KEY", encodeDer<EVP_PKEY>(m_key.get(), pkcs8));
}

QByteArray P256PrivateKey::publicKeyDer() const
{
    return encodeDer<EVP_PKEY>(m_key.get(), i2d_PUBKEY);
}
