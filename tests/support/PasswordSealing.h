#pragma once

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

// Appends to a header and ciphertext the HMAC that the password and the header's HMAC salt give.
inline QByteArray withPasswordHmac(const QByteArray& body, const QByteArray& password)
{
    const QByteArray hmacSalt = body.mid(10, 8);
    std::array<unsigned char, 32> hmacKey{};
    PKCS5_PBKDF2_HMAC_SHA1(password.constData(), static_cast<int>(password.size()),
                           reinterpret_cast<const unsigned char*>(hmacSalt.constData()), 8, 10000, 32, hmacKey.data());
    std::array<unsigned char, 32> hmac{};
    unsigned int hmacLength = 0;
    HMAC(EVP_sha256(), hmacKey.data(), static_cast<int>(hmacKey.size()),
         reinterpret_cast<const unsigned char*>(body.constData()), static_cast<std::size_t>(body.size()), hmac.data(),
         &hmacLength);
    return body + QByteArray(reinterpret_cast<const char*>(hmac.data()), static_cast<qsizetype>(hmacLength));
}

// Seals plaintext with a password as version 3 password-sealed data (the layout PasswordEncryptedData opens), with
// the salts and IV given. Written over OpenSSL's one-shot calls rather than the reader's, so a mistake in one does
// not hide in the other; the format's published vectors check this helper.
inline QByteArray sealWithPassword(const QByteArray& plaintext, const QByteArray& password,
                                   const QByteArray& encryptionSalt = QByteArray(8, 'e'),
                                   const QByteArray& hmacSalt = QByteArray(8, 'h'),
                                   const QByteArray& iv = QByteArray(16, 'i'))
{
    const auto bytes = [](const QByteArray& data) { return reinterpret_cast<const unsigned char*>(data.constData()); };
    std::array<unsigned char, 32> encryptionKey{};
    PKCS5_PBKDF2_HMAC_SHA1(password.constData(), static_cast<int>(password.size()), bytes(encryptionSalt),
                           static_cast<int>(encryptionSalt.size()), 10000, 32, encryptionKey.data());

    QByteArray ciphertext(plaintext.size() + 16, '\0');
    auto* out = reinterpret_cast<unsigned char*>(ciphertext.data());
    int written = 0;
    int finished = 0;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, encryptionKey.data(), bytes(iv));
    EVP_EncryptUpdate(context, out, &written, bytes(plaintext), static_cast<int>(plaintext.size()));
    EVP_EncryptFinal_ex(context, out + written, &finished);
    EVP_CIPHER_CTX_free(context);
    ciphertext.truncate(written + finished);

    return withPasswordHmac(QByteArray("\x03\x01", 2) + encryptionSalt + hmacSalt + iv + ciphertext, password);
}
