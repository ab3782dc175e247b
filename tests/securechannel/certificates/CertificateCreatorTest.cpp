/*
 * Issues leaf certificates from a freshly made authority and checks them from two sides. The
 * openssl tool verifies the chain and lists the ASN.1 layout, while library calls compare single
 * fields, extensions and the key with fixed expectations. The shared fixture loads the authority
 * once per suite, and its helpers build a creator from the intermediate certificate and key for
 * each issue. The remaining tests cover the limits on serial numbers, the log message and an
 * intermediate that cannot issue.
 */
#include "securechannel/certificates/CertificateCreator.h"
#include "securechannel/certificates/CACertificates.h"
#include "tests/securechannel/certificates/OpenSslTool.h"
#include "tests/support/LogCapture.h"

#include <openssl/core_names.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Copies the content octets without tag and length, so the result does not depend on the
// certificate's lifetime.
QByteArray bytesOf(const ASN1_STRING* value)
{
    return QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)), ASN1_STRING_length(value));
}

QByteArray nameDer(const X509_NAME* name)
{
    // A null pointer makes i2d allocate the buffer itself; any other value would be taken as a
    // buffer to write into. The bytes are copied into the QByteArray before the buffer is freed.
    unsigned char* bytes = nullptr;
    const int length = i2d_X509_NAME(name, &bytes);
    QByteArray der(reinterpret_cast<const char*>(bytes), length);
    OPENSSL_free(bytes);
    return der;
}

// The content octets of the certificate's serial number as DER INTEGER (sign octet included).
QByteArray serialOctets(const X509* certificate)
{
    unsigned char* bytes = nullptr;
    // Serial 80 is encoded as 02 02 00 80, so cutting off the first two octets leaves 0080.
    // Lengths below 128 fit into the single length octet assumed here.
    const int length = i2d_ASN1_INTEGER(X509_get0_serialNumber(certificate), &bytes);
    QByteArray der(reinterpret_cast<const char*>(bytes), length);
    OPENSSL_free(bytes);
    return der.mid(2); // tag and one length octet: serials are short
}

// One authority made in a temporary data folder for all tests of this file.
class CertificateCreatorTest : public ::testing::Test {
protected:
    // GoogleTest calls this once per suite, and LeafTemplate inherits it, so the parameterized
    // tests and the plain ones each get their own authority. Loading from an empty folder creates
    // the authority. If that fails, the pointer stays without a usable authority and the assertion
    // reports why.
    static void SetUpTestSuite()
    {
        dataFolder = new QTemporaryDir;
        CertificateResult<CACertificates> loaded = CACertificates::load(dataFolder->path(), QStringLiteral("pki"));
        ASSERT_TRUE(loaded) << loaded.error().localizedDescription().toStdString();
        authority = new CACertificates(loaded.take());
    }
    static void TearDownTestSuite()
    {
        delete authority;
        delete dataFolder;
    }

    // Each call builds a new creator, so tests share the authority but no creator state.
    static CertificateCreator creator()
    {
        return {authority->intermediateCertificate(), authority->intermediatePrivateKey(),
                CertificateCreator::leafValidityPeriod};
    }

    // Since the function returns a value, ASSERT macros cannot be used. The failure is recorded
    // with its text first, and qFatal then ends the program because there is no certificate to
    // return.
    static CertificateCreator::Issued issue(bool server, const QByteArray& serial)
    {
        CertificateResult<CertificateCreator::Issued> issued = creator().generateCertificate(server, serial);
        if (!issued) {
            ADD_FAILURE() << issued.error().localizedDescription().toStdString();
            qFatal("issuing failed");
        }
        return issued.take();
    }

    static inline QTemporaryDir* dataFolder = nullptr;
    static inline CACertificates* authority = nullptr;
};

// The parameter is the role: true issues a server leaf, false a client leaf.
class LeafTemplate : public CertificateCreatorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LeafTemplate, VerifiesUnderTheAuthorityForBothRoles)
{
    const bool server = GetParam();
    const CertificateCreator::Issued issued = issue(server, QByteArray::fromHex("5a17"));
    const QString folder = dataFolder->path();
    const QString root =
        OpenSslTool::writeFile(folder, QStringLiteral("root-check.pem"), authority->rootCertificate().pem());
    const QString intermediate = OpenSslTool::writeFile(folder, QStringLiteral("intermediate-check.pem"),
                                                        authority->intermediateCertificate().pem());
    const QString leaf = OpenSslTool::writeFile(folder, QStringLiteral("leaf.pem"), issued.certificate.pem());
    // Both purposes must pass for either role, because each leaf lists server and client
    // authentication in its extended key usage. The intermediate is passed as -untrusted, so it
    // only helps to build the chain and trust has to come from the root.
    for (const char* purpose : {"sslserver", "sslclient"}) {
        const OpenSslTool::Outcome verified =
            OpenSslTool::run({QStringLiteral("verify"), QStringLiteral("-x509_strict"), QStringLiteral("-purpose"),
                              QLatin1String(purpose), QStringLiteral("-CAfile"), root, QStringLiteral("-untrusted"),
                              intermediate, leaf});
        EXPECT_EQ(verified.exitCode, 0) << purpose << verified.output.toStdString();
        EXPECT_TRUE(verified.output.contains(QStringLiteral(": OK"))) << verified.output.toStdString();
    }
    // Without the intermediate the leaf does not chain: the check above is not vacuous.
    const OpenSslTool::Outcome alone =
        OpenSslTool::run({QStringLiteral("verify"), QStringLiteral("-CAfile"), root, leaf});
    EXPECT_NE(alone.exitCode, 0);

    // In the layout the role shows only in the common name; all other expected entries are the
    // same for server and client.
    const QStringList subjectAndKey = OpenSslTool::leafSubjectAndKeyLayout(
        server ? QStringLiteral("VelbrinLightsServerLeaf") : QStringLiteral("VelbrinLightsClientLeaf"));
    const QStringList issuer = {QStringLiteral("OBJECT :organizationName"), QStringLiteral("UTF8STRING :Lumidock"),
                                QStringLiteral("OBJECT :commonName"),
                                QStringLiteral("UTF8STRING :Lumidock Intermediate CA")};
    // The signature algorithm appears at both ends because a certificate names it once inside the
    // signed part and once beside the signature. BOOLEAN 255 follows only the key usage: DER
    // leaves out a critical flag that is false, so the other extensions have no such entry.
    const QStringList expected = QStringList{QStringLiteral("OBJECT :ecdsa-with-SHA256")} + issuer + subjectAndKey +
                                 QStringList{QStringLiteral("OBJECT :X509v3 Basic Constraints"),
                                             QStringLiteral("OBJECT :X509v3 Key Usage"),
                                             QStringLiteral("BOOLEAN :255"),
                                             QStringLiteral("OBJECT :X509v3 Extended Key Usage"),
                                             QStringLiteral("OBJECT :X509v3 Authority Key Identifier"),
                                             QStringLiteral("OBJECT :ecdsa-with-SHA256")};
    EXPECT_EQ(OpenSslTool::layout(leaf), expected);
}

TEST_P(LeafTemplate, FieldsMatchTheTemplate)
{
    const bool server = GetParam();
    // Read before issuing and again afterwards, so that the start of validity can be held between
    // the two times.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const CertificateCreator::Issued issued = issue(server, QByteArray::fromHex("0102030405"));
    X509* leaf = issued.certificate.get();
    X509* intermediate = authority->intermediateCertificate().get();

    EXPECT_EQ(X509_get_version(leaf), X509_VERSION_3);
    EXPECT_EQ(serialOctets(leaf), QByteArray::fromHex("0102030405"));
    EXPECT_EQ(X509_get_signature_nid(leaf), NID_ecdsa_with_SHA256);
    // X509_get_signature_nid reads the algorithm beside the signature, while this reads the copy
    // inside the signed part. RFC 5280 requires the two to be equal.
    const X509_ALGOR* inner = X509_get0_tbs_sigalg(leaf);
    const ASN1_OBJECT* innerAlgorithm = nullptr;
    X509_ALGOR_get0(&innerAlgorithm, nullptr, nullptr, inner);
    EXPECT_EQ(OBJ_obj2nid(innerAlgorithm), NID_ecdsa_with_SHA256);
    // Comparing the encoded names also catches a different string type or attribute order, which a
    // comparison of the text alone would miss. Chain building relies on the issuer matching the
    // intermediate's subject.
    EXPECT_EQ(nameDer(X509_get_issuer_name(leaf)), nameDer(X509_get_subject_name(intermediate)));
    // This checks only the signature against the intermediate's key; dates and extensions play no
    // part in it.
    EXPECT_EQ(X509_verify(leaf, X509_get0_pubkey(intermediate)), 1);
    EXPECT_EQ(X509_get0_subject_key_id(leaf), nullptr);

    // Validity: from now for 1830 days, both as UTCTime.
    const ASN1_TIME* notBefore = X509_get0_notBefore(leaf);
    const ASN1_TIME* notAfter = X509_get0_notAfter(leaf);
    // RFC 5280 prescribes UTCTime for dates through 2049.
    EXPECT_EQ(ASN1_STRING_type(notBefore), V_ASN1_UTCTIME);
    EXPECT_EQ(ASN1_STRING_type(notAfter), V_ASN1_UTCTIME);
    int days = 0;
    int seconds = 0;
    // The difference comes back split into whole days and leftover seconds, so both are joined
    // before comparing: 1830 * 86400 = 158112000.
    ASSERT_EQ(ASN1_TIME_diff(&days, &seconds, notBefore, notAfter), 1);
    EXPECT_NEAR(days * 86400.0 + seconds, 158112000.0, 1.0);
    // The start is the moment of issue in whole seconds, never ahead of it: the leaf is valid at once.
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    EXPECT_GE(ASN1_TIME_cmp_time_t(notBefore, static_cast<time_t>(before)), 0);
    EXPECT_LE(ASN1_TIME_cmp_time_t(notBefore, static_cast<time_t>(after)), 0);

    // The key is a new compact-representable P-256 key: y is the smaller of y and p - y.
    EVP_PKEY* key = X509_get0_pubkey(leaf);
    EXPECT_EQ(EVP_PKEY_eq(key, issued.privateKey.get()), 1);
    // Both calls below allocate a number when the pointer is null, and the test has to free each
    // of them.
    BIGNUM* y = nullptr;
    BIGNUM* p = nullptr;
    ASSERT_EQ(EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_Y, &y), 1);
    ASSERT_NE(BN_hex2bn(&p, "FFFFFFFF00000001000000000000000000000000FFFFFFFFFFFFFFFFFFFFFFFF"), 0);
    // y < p - y is the same as 2y < p, so doubling y saves the subtraction. With p = 7, y = 3
    // gives 6 < 7 and passes, while its counterpart 4 gives 8 and fails. p is odd, so the two
    // sides can never be equal.
    BN_lshift1(y, y);
    EXPECT_LT(BN_cmp(y, p), 0);
    BN_free(y);
    BN_free(p);

    // Exactly four extensions, in order, with these criticality flags and values.
    const ASN1_OCTET_STRING* authorityKeyId = X509_get0_subject_key_id(intermediate);
    ASSERT_NE(authorityKeyId, nullptr);
    const QByteArray keyIdentifier = bytesOf(authorityKeyId);
    struct Extension {
        int nid;
        int critical;
        QByteArray der;
    };
    // Basic constraints are an empty SEQUENCE, because DER omits the default that marks a
    // certificate as not a CA. The authority key identifier wraps the bare identifier twice: for
    // 20 octets the prefix is 30 16 80 14, the outer length being two more than the inner one. A
    // single length octet is enough as long as the identifier stays short.
    const Extension expected[] = {
        {NID_basic_constraints, 0, QByteArray::fromHex("3000")},
        {NID_key_usage, 1, QByteArray::fromHex("030205a0")},
        {NID_ext_key_usage, 0, QByteArray::fromHex("301406082b0601050507030106082b06010505070302")},
        {NID_authority_key_identifier, 0,
         QByteArray::fromHex("30") + static_cast<char>(keyIdentifier.size() + 2) + QByteArray::fromHex("80") +
             static_cast<char>(keyIdentifier.size()) + keyIdentifier},
    };
    ASSERT_EQ(X509_get_ext_count(leaf), 4);
    for (int index = 0; index < 4; ++index) {
        X509_EXTENSION* extension = X509_get_ext(leaf, index);
        EXPECT_EQ(OBJ_obj2nid(X509_EXTENSION_get_object(extension)), expected[index].nid) << index;
        EXPECT_EQ(X509_EXTENSION_get_critical(extension), expected[index].critical) << index;
        // Hex on both sides keeps a mismatch readable in the test output.
        EXPECT_EQ(bytesOf(X509_EXTENSION_get_data(extension)).toHex(), expected[index].der.toHex()) << index;
    }
}

// Bool() supplies false and true, and the name function makes the runs appear as client and server
// instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Roles, LeafTemplate, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "server" : "client"; });

// Serial numbers stay positive and within the 20 octets that RFC 5280 allows for the encoded INTEGER.
TEST_F(CertificateCreatorTest, SerialNumbersArePositiveAndAtMostTwentyOctets)
{
    struct Case {
        const char* serialHex;
        const char* encodedHex; // nullptr: refused
    };
    // A DER INTEGER is signed, so a leading octet of 80 or more needs 00 in front: 80 becomes
    // 0080. The limit counts that octet too. Nineteen octets of ff grow to exactly 20 and pass,
    // while 80 followed by 19 zero octets would grow to 21 and is refused. 0000 is refused because
    // zero is not positive.
    const Case cases[] = {
        {"01", "01"},
        {"80", "0080"},
        {"00ff", "00ff"},
        {"7fffffffffffffffffffffffffffffffffffffff", "7fffffffffffffffffffffffffffffffffffffff"},
        {"ffffffffffffffffffffffffffffffffffffff", "00ffffffffffffffffffffffffffffffffffffff"},
        {"8000000000000000000000000000000000000000", nullptr},
        {"010000000000000000000000000000000000000000", nullptr},
        {"", nullptr},
        {"0000", nullptr},
    };
    for (const Case& c : cases) {
        CertificateResult<CertificateCreator::Issued> issued =
            creator().generateCertificate(true, QByteArray::fromHex(c.serialHex));
        // Stops at a wrong outcome, so the encoded value is compared only for serials that were
        // meant to be accepted.
        ASSERT_EQ(static_cast<bool>(issued), c.encodedHex != nullptr) << c.serialHex;
        if (issued) {
            EXPECT_EQ(serialOctets(issued->certificate.get()).toHex(), QByteArray(c.encodedHex)) << c.serialHex;
        }
    }
}

TEST_F(CertificateCreatorTest, LogsRoleAndSerial)
{
    LogCapture capture;
    issue(false, QByteArray::fromHex("0aff03"));
    // The log prints each serial octet in hex without a leading zero and joins them with colons,
    // so 0a ff 03 reads a:ff:3. The role false appears as client.
    EXPECT_EQ(capture.count(QStringLiteral("will create new client certificate with serial a:ff:3")), 1);
}

// An intermediate without a usable subject key identifier cannot issue.
TEST_F(CertificateCreatorTest, IntermediateWithoutSubjectKeyIdentifierFails)
{
    const QString folder = dataFolder->path();
    // The first setting leaves the extension out. The second puts it in with the octets 01 01 FF,
    // a BOOLEAN where an OCTET STRING belongs, so it is present but cannot be read as an
    // identifier. Both must end in the same error.
    for (const char* identifier : {"subjectKeyIdentifier=none", "subjectKeyIdentifier=DER:0101FF"}) {
        const QString certificatePath = QDir(folder).filePath(QStringLiteral("noski.pem"));
        const QString keyPath = QDir(folder).filePath(QStringLiteral("noski.key"));
        // The key is P-256 because P256PrivateKey loads it below, and -nodes writes it unencrypted
        // so that no passphrase is needed. The second round writes to the same two paths as the
        // first.
        const OpenSslTool::Outcome made = OpenSslTool::run({QStringLiteral("req"),
                                                            QStringLiteral("-x509"),
                                                            QStringLiteral("-new"),
                                                            QStringLiteral("-newkey"),
                                                            QStringLiteral("ec"),
                                                            QStringLiteral("-pkeyopt"),
                                                            QStringLiteral("ec_paramgen_curve:P-256"),
                                                            QStringLiteral("-nodes"),
                                                            QStringLiteral("-keyout"),
                                                            keyPath,
                                                            QStringLiteral("-out"),
                                                            certificatePath,
                                                            QStringLiteral("-subj"),
                                                            QStringLiteral("/CN=no identifier"),
                                                            QStringLiteral("-days"),
                                                            QStringLiteral("1"),
                                                            QStringLiteral("-addext"),
                                                            QLatin1String(identifier),
                                                            QStringLiteral("-addext"),
                                                            QStringLiteral("authorityKeyIdentifier=none")});
        ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
        CertificateResult<X509Certificate> certificate = X509Certificate::load(certificatePath);
        CertificateResult<P256PrivateKey> key = P256PrivateKey::load(keyPath);
        // Loading must succeed for both files, so that the failure expected below can only come
        // from issuing.
        ASSERT_TRUE(certificate && key);
        // Construction accepts this intermediate without reporting anything; the missing
        // identifier shows only when a certificate is requested.
        const CertificateCreator noIdentifier(certificate.value(), key.value(), CertificateCreator::leafValidityPeriod);
        CertificateResult<CertificateCreator::Issued> issued =
            noIdentifier.generateCertificate(true, QByteArray::fromHex("01"));
        ASSERT_FALSE(issued) << identifier;
        // Enum value, number, domain and text are all pinned, so changing any of them breaks this
        // test.
        EXPECT_EQ(issued.error().tlsError(), TLSError::noSubjectKeyIdentifier);
        EXPECT_EQ(issued.error().code(), 1003);
        EXPECT_EQ(issued.error().domain(), QStringLiteral("com.trandel.certificate.error"));
        EXPECT_EQ(issued.error().localizedDescription(),
                  QStringLiteral("No Subject Key Identifier for CA certificate."));
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
