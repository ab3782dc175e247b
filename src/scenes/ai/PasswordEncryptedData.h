#pragma once

#include <QByteArray>

#include <variant>

// Opens data sealed with a password in the RNCryptor data format, version 3:
//
//   version 3 | options 1 (password) | encryption salt (8) | HMAC salt (8) | IV (16) | ciphertext | HMAC (32)
//
// Two keys are derived from the password with PBKDF2-SHA1 (10,000 rounds, 32 bytes each), one per salt. The HMAC-SHA256
// under the HMAC key covers everything before it and is compared in constant time before a single byte is
// decrypted, so altered or wrongly opened data never reaches the AES-256-CBC decryption (PKCS#7 padding).
class PasswordEncryptedData final {
public:
    PasswordEncryptedData() = delete;

    enum class Failure {
        // Shorter than a header, one block of ciphertext and the HMAC.
        tooShort,
        // A version other than 3, or data sealed with keys rather than a password.
        unknownFormat,
        // The HMAC does not match: the wrong password, or data altered anywhere.
        authenticationFailed,
        // Authentic data that still does not decrypt (ciphertext not whole blocks, bad padding), or OpenSSL without
        // the algorithms.
        decryptionFailed,
    };

    // The plaintext, or why there is none. The password is used as its bytes.
    static std::variant<QByteArray, Failure> decrypt(const QByteArray& data, const QByteArray& password);
};
