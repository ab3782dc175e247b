/*
 * Opens password-sealed data in stages: checks on the size and the two leading bytes, then the
 * HMAC, then the decryption. decrypt() drives them, running deriveKey() once per salt and calling
 * decryptCiphertext() only after the HMAC matched. The later stages use fixed offsets without
 * checking them again, so they depend on the size check having come first. Handles own the OpenSSL
 * objects and SecretBuffer the derived keys, so an early return frees the former and wipes the
 * latter.
 */
#include "scenes/ai/PasswordEncryptedData.h"

#include "securechannel/certificates/OpenSslHandles.h"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <array>
#include <cstddef>
#include <limits>

namespace {

constexpr unsigned char formatVersion = 3;
constexpr unsigned char passwordOption = 1;
constexpr std::size_t saltSize = 8;
constexpr std::size_t ivSize = 16;
constexpr std::size_t blockSize = 16;
constexpr std::size_t keySize = 32;
constexpr std::size_t hmacSize = 32;
// Each offset builds on the one before: the salts start at 2 and 10, the IV at 18 and the
// ciphertext at 34. Changing one size moves everything after it.
constexpr std::size_t encryptionSaltOffset = 2;
constexpr std::size_t hmacSaltOffset = encryptionSaltOffset + saltSize;
constexpr std::size_t ivOffset = hmacSaltOffset + saltSize;
constexpr std::size_t headerSize = ivOffset + ivSize;
// The count is not stored in the data, so it must equal the one used for sealing. Any other value
// derives other keys, and even the right password then ends in authenticationFailed.
constexpr unsigned int derivationRounds = 10000;

using KdfHandle = std::unique_ptr<EVP_KDF, OpenSslDeleter<EVP_KDF_free>>;
using KdfContextHandle = std::unique_ptr<EVP_KDF_CTX, OpenSslDeleter<EVP_KDF_CTX_free>>;
using MacHandle = std::unique_ptr<EVP_MAC, OpenSslDeleter<EVP_MAC_free>>;
using MacContextHandle = std::unique_ptr<EVP_MAC_CTX, OpenSslDeleter<EVP_MAC_CTX_free>>;
using CipherHandle = std::unique_ptr<EVP_CIPHER, OpenSslDeleter<EVP_CIPHER_free>>;
using CipherContextHandle = std::unique_ptr<EVP_CIPHER_CTX, OpenSslDeleter<EVP_CIPHER_CTX_free>>;

// Bytes wiped when they go out of scope: the derived keys never outlive the call.
template <std::size_t Size> class SecretBuffer final {
public:
    SecretBuffer() = default;
    // Without copying, a key cannot be duplicated by passing the buffer by value.
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on an object that is
    // about to end.
    ~SecretBuffer() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }

    unsigned char* data() { return m_bytes.data(); }
    const unsigned char* data() const { return m_bytes.data(); }
    static constexpr std::size_t size() { return Size; }

private:
    std::array<unsigned char, Size> m_bytes{};
};

const unsigned char* bytesAt(const QByteArray& data, std::size_t offset)
{
    return reinterpret_cast<const unsigned char*>(data.constData()) + offset;
}

bool deriveKey(const QByteArray& password, const unsigned char* salt, SecretBuffer<keySize>& key)
{
    const KdfHandle kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_PBKDF2, nullptr));
    const KdfContextHandle context(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    if (!context) {
        return false;
    }
    unsigned int rounds = derivationRounds;
    // The format's salts are 8 bytes, below the 16 that OpenSSL's SP 800-132 checks ask for; "pkcs5" lifts them.
    int pkcs5 = 1;
    // A writable array, as OSSL_PARAM_construct_utf8_string takes a non-const pointer. The size 0
    // passed with it makes OpenSSL measure the text itself.
    char digest[] = "SHA1";
    // The entries only point at the locals above and at the caller's password and salt, so all of
    // these must stay alive until EVP_KDF_derive() returns.
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<char*>(password.constData()),
                                          static_cast<std::size_t>(password.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<unsigned char*>(salt), saltSize),
        OSSL_PARAM_construct_uint(OSSL_KDF_PARAM_ITER, &rounds),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    return EVP_KDF_derive(context.get(), key.data(), key.size(), parameters) == 1;
}

// Authenticates the first `length` bytes of the data, header included. The result counts only if
// every step succeeds and exactly 32 bytes were written.
bool hmacSha256(const SecretBuffer<keySize>& key, const QByteArray& data, std::size_t length,
                std::array<unsigned char, hmacSize>& hmac)
{
    const MacHandle mac(EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr));
    const MacContextHandle context(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr);
    if (!context) {
        return false;
    }
    char digest[] = "SHA256";
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    std::size_t written = 0;
    return EVP_MAC_init(context.get(), key.data(), key.size(), parameters) == 1 &&
           EVP_MAC_update(context.get(), bytesAt(data, 0), length) == 1 &&
           EVP_MAC_final(context.get(), hmac.data(), &written, hmac.size()) == 1 && written == hmac.size();
}

std::variant<QByteArray, PasswordEncryptedData::Failure> decryptCiphertext(const QByteArray& data,
                                                                           const SecretBuffer<keySize>& key)
{
    using Failure = PasswordEncryptedData::Failure;
    // The subtraction is unsigned and would wrap around for short data; the size check in
    // decrypt() rules that out. The smallest accepted input, 82 bytes, leaves 82 - 34 - 32 = 16.
    const std::size_t ciphertextSize = static_cast<std::size_t>(data.size()) - headerSize - hmacSize;
    // OpenSSL counts cipher input in int; more than that is no data of ours.
    if (ciphertextSize > static_cast<std::size_t>(std::numeric_limits<int>::max()) - blockSize) {
        return Failure::decryptionFailed;
    }
    const CipherHandle cipher(EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr));
    const CipherContextHandle context(EVP_CIPHER_CTX_new());
    if (!cipher || !context ||
        EVP_DecryptInit_ex2(context.get(), cipher.get(), key.data(), bytesAt(data, ivOffset), nullptr) != 1) {
        return Failure::decryptionFailed;
    }
    // One block more than the ciphertext, because EVP_DecryptUpdate() may write up to a block
    // beyond its input size.
    QByteArray plaintext(static_cast<qsizetype>(ciphertextSize + blockSize), '\0');
    auto* output = reinterpret_cast<unsigned char*>(plaintext.data());
    int updated = 0;
    int finished = 0;
    if (EVP_DecryptUpdate(context.get(), output, &updated, bytesAt(data, headerSize),
                          static_cast<int>(ciphertextSize)) != 1 ||
        EVP_DecryptFinal_ex(context.get(), output + updated, &finished) != 1) {
        // A failure in the final step can come after blocks have already been decrypted, so the
        // buffer is wiped before it is released.
        OPENSSL_cleanse(plaintext.data(), static_cast<std::size_t>(plaintext.size()));
        return Failure::decryptionFailed;
    }
    // Cuts off the padding and the spare block. If one ciphertext block holds 5 bytes of text, the
    // update step holds it back and writes 0, the final step writes 5, and 5 remain.
    plaintext.truncate(updated + finished);
    return plaintext;
}

} // namespace

std::variant<QByteArray, PasswordEncryptedData::Failure> PasswordEncryptedData::decrypt(const QByteArray& data,
                                                                                        const QByteArray& password)
{
    // The minimum is 34 + 16 + 32 = 82 bytes. Whole blocks are not checked here: 83 bytes pass
    // and, if authentic, fail in the final decryption step.
    if (static_cast<std::size_t>(data.size()) < headerSize + blockSize + hmacSize) {
        return Failure::tooShort;
    }
    if (static_cast<unsigned char>(data.at(0)) != formatVersion ||
        static_cast<unsigned char>(data.at(1)) != passwordOption) {
        return Failure::unknownFormat;
    }
    SecretBuffer<keySize> encryptionKey;
    SecretBuffer<keySize> hmacKey;
    if (!deriveKey(password, bytesAt(data, encryptionSaltOffset), encryptionKey) ||
        !deriveKey(password, bytesAt(data, hmacSaltOffset), hmacKey)) {
        return Failure::decryptionFailed;
    }
    // The same number is the length to authenticate and the offset of the stored HMAC: of 98
    // bytes, the first 66 are covered and the last 32 are the HMAC.
    const std::size_t authenticatedSize = static_cast<std::size_t>(data.size()) - hmacSize;
    std::array<unsigned char, hmacSize> hmac{};
    if (!hmacSha256(hmacKey, data, authenticatedSize, hmac)) {
        return Failure::decryptionFailed;
    }
    if (CRYPTO_memcmp(hmac.data(), bytesAt(data, authenticatedSize), hmacSize) != 0) {
        return Failure::authenticationFailed;
    }
    return decryptCiphertext(data, encryptionKey);
}
