#include "scenes/ai/PasswordEncryptedData.h"

#include "tests/support/PasswordSealing.h"

#include <gtest/gtest.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Failure = PasswordEncryptedData::Failure;

const QByteArray password = QByteArrayLiteral("thepassword");

// The format's published password vectors: plaintext and sealed data (version, options, encryption salt, HMAC salt,
// IV, ciphertext, HMAC).
struct Vector {
    QByteArray plaintext;
    QByteArray sealed;
};

const Vector vectors[] = {
    {QByteArray::fromHex("01"),
     QByteArray::fromHex("0301000102030405060701020304050607080203040506070809"
                         "0a0b0c0d0e0f0001a1f8730e0bf480eb7b70f690abf21e029514164ad3c474a51b30c7eaa1ca545b7de3de5b01"
                         "0acbad0a9a13857df696a8")},
    {QByteArray::fromHex("0123456789abcdef"),
     QByteArray::fromHex("03010102030405060700020304050607080103040506070809"
                         "0a0b0c0d0e0f0001020e437fe809309c03fd53a475131e9a1978b8eaef576f60adb8ce2320849ba32d7429004"
                         "38ba897d22210c76c35c849df")},
};

std::variant<QByteArray, Failure> decrypt(const QByteArray& data, const QByteArray& withPassword = password)
{
    return PasswordEncryptedData::decrypt(data, withPassword);
}

TEST(PasswordEncryptedDataTest, OpensThePublishedVectors)
{
    for (const Vector& vector : vectors) {
        EXPECT_EQ(decrypt(vector.sealed), (std::variant<QByteArray, Failure>(vector.plaintext)))
            << vector.sealed.toHex().toStdString();
    }
}

// The header is judged first, then the HMAC over everything before it: a change in the salts, the IV or the
// ciphertext never reaches the decryption.
TEST(PasswordEncryptedDataTest, OneChangedByteAnywhereFails)
{
    for (const Vector& vector : vectors) {
        for (qsizetype i = 0; i < vector.sealed.size(); ++i) {
            QByteArray altered = vector.sealed;
            altered[i] = static_cast<char>(altered.at(i) ^ 0x01);
            const Failure expected = i < 2 ? Failure::unknownFormat : Failure::authenticationFailed;
            EXPECT_EQ(decrypt(altered), (std::variant<QByteArray, Failure>(expected))) << "byte " << i;
        }
    }
}

TEST(PasswordEncryptedDataTest, RefusesWrongPasswordsAndMalformedData)
{
    const QByteArray& sealed = vectors[1].sealed;
    QByteArray version2 = sealed;
    version2[0] = '\x02';
    QByteArray keyBased = sealed;
    keyBased[1] = '\x00';
    struct {
        const char* name;
        QByteArray data;
        QByteArray password;
        Failure failure;
    } const cases[] = {
        {"wrong password", sealed, QByteArrayLiteral("thePassword"), Failure::authenticationFailed},
        {"empty password", sealed, QByteArray(), Failure::authenticationFailed},
        {"one byte short", sealed.chopped(1), password, Failure::tooShort},
        {"one byte more", sealed + '\0', password, Failure::authenticationFailed},
        {"no ciphertext", sealed.left(34) + sealed.right(32), password, Failure::tooShort},
        {"empty", QByteArray(), password, Failure::tooShort},
        {"version 2", version2, password, Failure::unknownFormat},
        {"sealed with keys", keyBased, password, Failure::unknownFormat},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decrypt(c.data, c.password), (std::variant<QByteArray, Failure>(c.failure))) << c.name;
    }
}

// Authentic data whose ciphertext does not decrypt, which a reader that skipped the padding check would hand on as
// plaintext: the padding block dropped (the last block then ends in 'x', no padding), or a stray byte after it.
TEST(PasswordEncryptedDataTest, AuthenticDataThatDoesNotDecryptFails)
{
    const QByteArray sealed = sealWithPassword(QByteArray(16, 'x'), password);
    const QByteArray headerAndFirstBlock = sealed.left(34 + 16);
    for (const QByteArray& body : {headerAndFirstBlock, headerAndFirstBlock + 'y'}) {
        EXPECT_EQ(decrypt(withPasswordHmac(body, password)),
                  (std::variant<QByteArray, Failure>(Failure::decryptionFailed)))
            << body.size();
    }
}

TEST(PasswordEncryptedDataTest, TheSealingHelperWritesThePublishedVectors)
{
    for (const Vector& vector : vectors) {
        EXPECT_EQ(sealWithPassword(vector.plaintext, password, vector.sealed.mid(2, 8), vector.sealed.mid(10, 8),
                                   vector.sealed.mid(18, 16)),
                  vector.sealed);
    }
    const QByteArray longer(1000, 'z');
    EXPECT_EQ(decrypt(sealWithPassword(longer, password)), (std::variant<QByteArray, Failure>(longer)));
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
