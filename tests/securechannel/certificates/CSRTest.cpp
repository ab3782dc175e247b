/*
 * Checks the certificate signing requests that CSR::makeRequest builds. The first test looks at
 * one request twice: the openssl tool verifies and lists the PEM file, then library calls read
 * details of the in-memory request that the listing does not show. The second test feeds different
 * country strings to the same function to pin down which characters it accepts and how a refusal
 * is reported.
 */
#include "securechannel/certificates/CSR.h"
#include "tests/securechannel/certificates/OpenSslTool.h"

#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {
namespace LUMIDOCK_UNITY_ID {

TEST(CSR, RequestHasTheLightsLayoutAndVerifies)
{
    const QTemporaryDir folder;
    CertificateResult<CSR::Made> made =
        CSR::makeRequest(QStringLiteral("DE"), QStringLiteral("Velbrin"), QStringLiteral("VelbrinLightsServerLeaf"));
    ASSERT_TRUE(made) << made.error().localizedDescription().toStdString();
    const QString path = OpenSslTool::writeFile(folder.path(), QStringLiteral("request.pem"), made->request.pem());

    // A request is signed with its own key, so -verify needs no other certificate.
    const OpenSslTool::Outcome verified = OpenSslTool::run(
        {QStringLiteral("req"), QStringLiteral("-verify"), QStringLiteral("-noout"), QStringLiteral("-in"), path});
    EXPECT_EQ(verified.exitCode, 0) << verified.output.toStdString();
    // The text is checked besides the exit code because some openssl releases exit with 0 even
    // when a request's signature does not verify.
    EXPECT_TRUE(verified.output.contains(QStringLiteral("verify OK"))) << verified.output.toStdString();

    // BOOLEAN 255 is the DER form of true, here the critical flag of the key usage. The signature
    // algorithm comes last because it follows the signed part.
    const QStringList expected = OpenSslTool::leafSubjectAndKeyLayout(QStringLiteral("VelbrinLightsServerLeaf")) +
                                 QStringList{
                                     QStringLiteral("OBJECT :Extension Request"),
                                     QStringLiteral("OBJECT :X509v3 Key Usage"),
                                     QStringLiteral("BOOLEAN :255"),
                                     QStringLiteral("OBJECT :ecdsa-with-SHA256"),
                                 };
    EXPECT_EQ(OpenSslTool::layout(path), expected);

    X509_REQ* request = made->request.get();
    // PKCS #10 numbers versions from zero, so 0 means version 1.
    EXPECT_EQ(X509_REQ_get_version(request), 0);
    // Each attribute is its own relative distinguished name.
    const X509_NAME* subject = X509_REQ_get_subject_name(request);
    // X509_NAME_ENTRY_set gives the index of the distinguished name part that holds an entry.
    // Attributes grouped into one part would share a number, so the sequence 0 to 4 rules out
    // grouping.
    ASSERT_EQ(X509_NAME_entry_count(subject), 5);
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(X509_NAME_ENTRY_set(X509_NAME_get_entry(subject, index)), index);
    }
    // The request's key is the key handed back.
    EXPECT_EQ(EVP_PKEY_eq(X509_REQ_get0_pubkey(request), made->privateKey.get()), 1);
    // Exactly one attribute: the extension request with the critical key usage A0 (five unused bits).
    ASSERT_EQ(X509_REQ_get_attr_count(request), 1);
    EXPECT_EQ(OBJ_obj2nid(X509_ATTRIBUTE_get0_object(X509_REQ_get_attr(request, 0))), NID_ext_req);
    // This call returns a newly built stack that the caller owns, hence the pop_free at the end.
    // The attribute read above is only borrowed from the request.
    STACK_OF(X509_EXTENSION)* extensions = X509_REQ_get_extensions(request);
    ASSERT_EQ(sk_X509_EXTENSION_num(extensions), 1);
    X509_EXTENSION* keyUsage = sk_X509_EXTENSION_value(extensions, 0);
    EXPECT_EQ(OBJ_obj2nid(X509_EXTENSION_get_object(keyUsage)), NID_key_usage);
    EXPECT_EQ(X509_EXTENSION_get_critical(keyUsage), 1);
    const ASN1_OCTET_STRING* value = X509_EXTENSION_get_data(keyUsage);
    // The octets are tag 03 (BIT STRING), length 2, five unused bits, then A0, which is binary
    // 10100000: bits 0 and 2, digital signature and key encipherment.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)), ASN1_STRING_length(value)),
              QByteArray::fromHex("030205a0"));
    sk_X509_EXTENSION_pop_free(extensions, X509_EXTENSION_free);
}

TEST(CSR, PrintableStringAttributesRefuseOtherCharacters)
{
    struct Case {
        const char* country;
        bool accepted;
    };
    // The second row holds punctuation that PrintableString allows, and it also shows that a
    // country longer than two characters is accepted. Ampersand, underscore and accented letters
    // are outside the set.
    const Case cases[] = {{"DE", true}, {"A b'()+,-./:=?", true}, {"D&", false}, {"D_", false}, {"DÉ", false}};
    for (const Case& c : cases) {
        CertificateResult<CSR::Made> made =
            CSR::makeRequest(QString::fromUtf8(c.country), QStringLiteral("Velbrin"), QStringLiteral("x"));
        EXPECT_EQ(static_cast<bool>(made), c.accepted) << c.country;
        if (!made) {
            // A refusal carries the OpenSSL domain and no TLSError value, so callers cannot tell
            // it apart by tlsError().
            EXPECT_EQ(made.error().domain(), QStringLiteral("OpenSSL"));
            EXPECT_FALSE(made.error().tlsError().has_value());
        }
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
