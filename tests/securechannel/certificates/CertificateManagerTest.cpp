/*
 * Checks how the certificate authority of an installation is made, reloaded and refused, and what
 * the leaf certificates issued under it look like. The tests work on real files: makeManager()
 * calls CertificateManager::create() on a temporary data folder, then a test inspects, damages or
 * reloads the files in the folder named by folderName. Helper functions turn a certificate, a path
 * or a file mode into a plain value that can be compared. The openssl tool serves as a second
 * opinion and as a source of keys. Tests on the IssuedCredentials fixture begin with a manager
 * already made; the others make theirs, or none, themselves.
 */
#include "securechannel/certificates/CertificateManager.h"
#include "securechannel/certificates/X509Building.h"
#include "tests/securechannel/certificates/OpenSslTool.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

namespace {
namespace LUMIDOCK_UNITY_ID {

// Passed to create() as the directory name. The log texts expected below spell it out again, so a
// change here has to be repeated there.
const QString folderName = QStringLiteral("pki_Vantor_Vell_Rix");

// Returns null after recording the manager's own error text, so callers assert on the pointer
// before using it. ADD_FAILURE is used because the ASSERT macros cannot appear in a function that
// returns a value.
std::unique_ptr<CertificateManager> makeManager(const QString& dataFolder)
{
    CertificateResult<std::unique_ptr<CertificateManager>> manager = CertificateManager::create(folderName, dataFolder);
    if (!manager) {
        ADD_FAILURE() << manager.error().localizedDescription().toStdString();
        return nullptr;
    }
    return manager.take();
}

// Takes a resource name, not a file name; CACertificates::fileName() supplies the name on disk.
QString resourcePath(const QString& dataFolder, const QString& name)
{
    return QDir(dataFolder).filePath(folderName + QLatin1Char('/') + CACertificates::fileName(name));
}

// Creates the file when it is missing and otherwise overwrites its content, keeping its mode. A
// failed assertion returns from this helper only: the test is marked as failed, but the caller
// carries on.
void replaceFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Returns the content octets of the serial as DER stores them, including a leading zero octet
// where the sign needs one. The encoding is tag, length, content, so a serial of 0x80 is 02 02 00
// 80 and mid(2) leaves 00 80. Dropping two octets relies on the length taking one octet, which
// holds for contents below 128 octets.
QByteArray serialOctets(const X509Certificate& certificate)
{
    unsigned char* bytes = nullptr;
    // A null output pointer makes OpenSSL allocate the buffer, which is why it is copied and then
    // released with OPENSSL_free.
    const int length = i2d_ASN1_INTEGER(X509_get0_serialNumber(certificate.get()), &bytes);
    QByteArray der(reinterpret_cast<const char*>(bytes), length);
    OPENSSL_free(bytes);
    return der.mid(2);
}

QString commonName(const X509Certificate& certificate)
{
    // The zeroed buffer yields an empty string when the subject has no common name; a longer name
    // would be cut to 127 bytes.
    char text[128] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(certificate.get()), NID_commonName, text, sizeof text);
    return QString::fromUtf8(text);
}

// Mode 0700. A folder needs the execute bit as well, or even its owner could not reach the files
// inside.
constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// Mode 0600.
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Leaves owner, group and other bits, so a result can be compared for equality with the two
// constants above and a stray group or other bit fails the test.
QFileDevice::Permissions modeOf(const QString& path)
{
    // Qt reports the owner's bits twice (user and owner); the owner's are the ones on disk.
    return QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// The installation's authority is made at first need, private to the user, and reused afterwards.
TEST(CertificateManager, MakesTheAuthorityOnceWithPrivateModes)
{
    struct Case {
        const char* name;
        std::function<void(const QString& dataFolder)> prepare;
        // The mode of the data folder is checked only where create() had to make it; a folder that
        // was there before belongs to whoever made it.
        bool makesDataFolder;
    };
    const Case cases[] = {
        {"no data folder yet", [](const QString&) {}, true},
        {"empty data folder", [](const QString& dataFolder) { QDir().mkpath(dataFolder); }, false},
        {"empty authority folder",
         [](const QString& dataFolder) {
             // Starts with a folder that others may read and enter (0705). The check for 0700
             // further down then shows that an existing empty folder is tightened, not just
             // accepted.
             QDir().mkpath(QDir(dataFolder).filePath(folderName));
             QFile::setPermissions(QDir(dataFolder).filePath(folderName),
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadOther | QFileDevice::ExeOther);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir home;
        // Two levels below the temporary folder, so the first case also needs the missing parent
        // "share" to be made.
        const QString dataFolder = QDir(home.path()).filePath(QStringLiteral("share/Lumidock"));
        c.prepare(dataFolder);
        // Has to exist before the manager is made, since both log lines are expected from that
        // first creation.
        LogCapture capture;
        const std::unique_ptr<CertificateManager> first = makeManager(dataFolder);
        ASSERT_TRUE(first);
        // The counts are read before the second manager is made below, so they cover the first one
        // alone.
        EXPECT_EQ(capture.count(QStringLiteral("manager for directory name 'pki_Vantor_Vell_Rix'")), 1);
        EXPECT_EQ(capture.count(QStringLiteral("CA certificates for directory name 'pki_Vantor_Vell_Rix'")), 1);

        const QString folder = QDir(dataFolder).filePath(folderName);
        if (c.makesDataFolder) {
            EXPECT_EQ(modeOf(dataFolder), ownerOnlyFolder);
        }
        EXPECT_EQ(modeOf(folder), ownerOnlyFolder);
        for (const QString& name : CACertificates::resourceNames()) {
            EXPECT_EQ(modeOf(resourcePath(dataFolder, name)), ownerOnlyFile) << name.toStdString();
        }
        // Only the three files, and no staging folder left beside them.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({QStringLiteral("intermediate.crt.pem"), QStringLiteral("intermediate.key.pem"),
                               QStringLiteral("root.crt.pem")}));
        EXPECT_EQ(QDir(dataFolder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({folderName}));

        // With only the root given as trusted, openssl must accept the intermediate as signed by
        // it. The strict option also turns on checks of the certificate's form that a plain verify
        // leaves out.
        const OpenSslTool::Outcome verified =
            OpenSslTool::run({QStringLiteral("verify"), QStringLiteral("-x509_strict"), QStringLiteral("-CAfile"),
                              resourcePath(dataFolder, CACertificates::rootCertificateName),
                              resourcePath(dataFolder, CACertificates::intermediateCertificateName)});
        EXPECT_EQ(verified.exitCode, 0) << verified.output.toStdString();

        // The second manager finds a complete folder and must load it. Equal DER bytes and an
        // equal public key show that nothing was generated again.
        const std::unique_ptr<CertificateManager> second = makeManager(dataFolder);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->caCertificates().rootCertificate().der(), first->caCertificates().rootCertificate().der());
        EXPECT_EQ(second->caCertificates().intermediateCertificate().der(),
                  first->caCertificates().intermediateCertificate().der());
        EXPECT_EQ(second->caCertificates().intermediatePrivateKey().publicKeyDer(),
                  first->caCertificates().intermediatePrivateKey().publicKeyDer());
    }
}

// Two installations never share an authority.
TEST(CertificateManager, EachInstallationHasItsOwnAuthority)
{
    // Both installations use the same folderName, so a difference between them can only come from
    // freshly made material.
    const QTemporaryDir one;
    const QTemporaryDir other;
    const std::unique_ptr<CertificateManager> first = makeManager(one.path());
    const std::unique_ptr<CertificateManager> second = makeManager(other.path());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->caCertificates().rootCertificate().der(), second->caCertificates().rootCertificate().der());
    EXPECT_NE(first->caCertificates().intermediatePrivateKey().publicKeyDer(),
              second->caCertificates().intermediatePrivateKey().publicKeyDer());
}

// Copies content only, so the target keeps its own mode. If the source cannot be opened, the
// helper returns before the target is touched.
void copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    replaceFile(to, source.readAll());
}

// Loading failures, each made by changing one file of a good authority. An error about one file names it.
TEST(CertificateManager, LoadingFailures)
{
    // None of these three byte values can occur anywhere in UTF-8 text.
    const QByteArray notUtf8("\xff\xfe\xfd");
    // The material of another installation, which is sound on its own but does not belong with this one's.
    const QTemporaryDir otherInstallation;
    ASSERT_TRUE(makeManager(otherInstallation.path()));
    // Builds a damage step that overwrites one resource with the other installation's copy. The
    // inner lambda holds its own copies of path and name because it runs later from the table, so
    // otherInstallation has to live until the loop has ended.
    const auto takenFromOther = [other = otherInstallation.path()](const QString& name) {
        return [other, name](const QString& d) { copyFile(resourcePath(other, name), resourcePath(d, name)); };
    };
    // The two markers stay open here, since each case has its own data folder; the loop fills them
    // in.
    const QString mismatch = QStringLiteral("the private key in '%1' does not belong to the certificate in '%2'");
    struct Case {
        const char* name;
        // Applied to a complete, working authority, so the expected error comes from this change
        // alone.
        std::function<void(const QString& dataFolder)> damage;
        QString domain;
        qint64 code;  // -1: any library code
        QString file; // the resource whose file the description names first, if any
        QString description;
    };
    // The domain tells where a failure was noticed: in the manager's own file handling, inside
    // OpenSSL, or when the loaded parts are compared with each other.
    const QString tls = CertificateError::tlsErrorDomain();
    const QString library = QStringLiteral("OpenSSL");
    const QString authority = QStringLiteral("com.trandel.certificate.authority");
    const Case cases[] = {
        {"key missing, root unreadable: nothing is read before every file is found",
         [](const QString& d) {
             // Two faults at once. Were files read as they are found, the garbage root would be
             // reported first; the expected error names the missing key instead.
             QFile::remove(resourcePath(d, CACertificates::intermediateKeyName));
             replaceFile(resourcePath(d, CACertificates::rootCertificateName), "garbage");
         },
         tls, 1004, QString(), QStringLiteral("Could not load TLS credential with name 'intermediate.key'")},
        {"root missing", [](const QString& d) { QFile::remove(resourcePath(d, CACertificates::rootCertificateName)); },
         tls, 1004, QString(), QStringLiteral("Could not load TLS credential with name 'root.crt'")},
        {"root with the label of a key",
         [](const QString& d) {
             // The copied text is well-formed PEM, so only the check of the label can refuse it.
             copyFile(resourcePath(d, CACertificates::intermediateKeyName),
                      resourcePath(d, CACertificates::rootCertificateName));
         },
         library, -1, CACertificates::rootCertificateName,
         QStringLiteral("unexpected PEM label 'PRIVATE KEY' for a certificate")},
        {"root not UTF-8",
         [notUtf8](const QString& d) { replaceFile(resourcePath(d, CACertificates::rootCertificateName), notUtf8); },
         tls, 1002, CACertificates::rootCertificateName, QStringLiteral("Could not load certificate.")},
        {"root is a folder",
         [](const QString& d) {
             // Something does exist at the path, so this is not reported as missing (1004) but as
             // a certificate that could not be loaded (1002).
             const QString path = resourcePath(d, CACertificates::rootCertificateName);
             QFile::remove(path);
             QDir().mkdir(path);
         },
         tls, 1002, CACertificates::rootCertificateName, QStringLiteral("Could not load certificate.")},
        {"intermediate malformed",
         [](const QString& d) {
             // Carries the right label and framing, so the PEM step succeeds and the failure comes
             // from parsing the certificate itself. Compare the key without any PEM framing below,
             // which already fails at the PEM step.
             replaceFile(resourcePath(d, CACertificates::intermediateCertificateName),
                         "-----BEGIN CERTIFICATE-----\nMAMCAQE=\n-----END CERTIFICATE-----\n");
         },
         library, -1, CACertificates::intermediateCertificateName, QStringLiteral("could not parse certificate")},
        {"key not UTF-8",
         [notUtf8](const QString& d) { replaceFile(resourcePath(d, CACertificates::intermediateKeyName), notUtf8); },
         tls, 1001, CACertificates::intermediateKeyName, QStringLiteral("Could not load private key.")},
        {"key not PEM",
         [](const QString& d) { replaceFile(resourcePath(d, CACertificates::intermediateKeyName), "key"); }, library,
         -1, CACertificates::intermediateKeyName, QStringLiteral("could not read PEM document")},
        {"key of another installation", takenFromOther(CACertificates::intermediateKeyName), authority, 0, QString(),
         mismatch},
        {"key made apart, by the openssl tool",
         [](const QString& d) {
             // This key is on the right curve and in a format that loads, as KeyFormats shows with
             // the same arguments. Only comparing it with the intermediate certificate can reveal
             // that it does not belong.
             const OpenSslTool::Outcome made =
                 OpenSslTool::run({QStringLiteral("ecparam"), QStringLiteral("-genkey"), QStringLiteral("-noout"),
                                   QStringLiteral("-name"), QStringLiteral("prime256v1"), QStringLiteral("-out"),
                                   resourcePath(d, CACertificates::intermediateKeyName)});
             ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
         },
         authority, 0, QString(), mismatch},
        {"intermediate of another installation", takenFromOther(CACertificates::intermediateCertificateName), authority,
         0, QString(), mismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir dataFolder;
        const QString d = dataFolder.path();
        // Each case starts from its own new authority, so no damage carries over to the next.
        ASSERT_TRUE(makeManager(d));
        c.damage(d);
        // Taken after the damage, because the comparison at the end is about what the failed load
        // does to the folder, not about the damage step.
        const QStringList before = QDir(QDir(d).filePath(folderName)).entryList(QDir::AllEntries);
        CertificateResult<std::unique_ptr<CertificateManager>> manager = CertificateManager::create(folderName, d);
        // Must stop the test here, since the error read below exists only when create() failed.
        ASSERT_FALSE(manager);
        EXPECT_EQ(manager.error().domain(), c.domain);
        // Cases with -1 skip this check; the code then comes from the library and is not pinned.
        if (c.code >= 0) {
            EXPECT_EQ(manager.error().code(), c.code);
        }
        // An error about one file has the form "'path': text". Cases without a file, such as a
        // missing resource or a mismatched pair, keep the bare text.
        QString description =
            c.file.isEmpty() ? c.description : QStringLiteral("'%1': %2").arg(resourcePath(d, c.file), c.description);
        // Only the mismatch text still has open markers: the key's path goes in first, then the
        // certificate's. Both are passed in one call, so a percent sign in the first path is not
        // taken for a marker.
        if (c.domain == authority) {
            description = description.arg(resourcePath(d, CACertificates::intermediateKeyName),
                                          resourcePath(d, CACertificates::intermediateCertificateName));
        }
        // Only the start is compared, which leaves room for details that follow the expected text.
        EXPECT_TRUE(manager.error().localizedDescription().startsWith(description))
            << manager.error().localizedDescription().toStdString();
        // A damaged or partial authority is never replaced: lights set up earlier trust its root.
        EXPECT_EQ(QDir(QDir(d).filePath(folderName)).entryList(QDir::AllEntries), before);
    }
}

// An empty folder is filled with a new authority, but a single foreign file is enough to rule that
// out. create() then treats the folder as an authority to load, reports a missing credential and
// writes nothing, neither in the folder nor beside it.
TEST(CertificateManager, FolderWithOtherContentIsLeftAlone)
{
    const QTemporaryDir dataFolder;
    const QString folder = QDir(dataFolder.path()).filePath(folderName);
    QDir().mkpath(folder);
    replaceFile(QDir(folder).filePath(QStringLiteral("notes.txt")), "mine");
    CertificateResult<std::unique_ptr<CertificateManager>> manager =
        CertificateManager::create(folderName, dataFolder.path());
    ASSERT_FALSE(manager);
    EXPECT_EQ(manager.error().tlsError(), TLSError::noBundledTLSCredential);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({QStringLiteral("notes.txt")}));
    EXPECT_EQ(QDir(dataFolder.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({folderName}));
}

// Shows which private key files P256PrivateKey::load() takes, using keys written by openssl. The
// refused ones differ in the step that stops them: an encrypted document, a foreign label, another
// curve, or no file at all.
TEST(CertificateManager, KeyFormats)
{
    const QTemporaryDir folder;
    // Adds the output option to the arguments and returns the path of the file written. A failing
    // openssl run is recorded but does not end the test, as a lambda returning a value cannot use
    // ASSERT.
    const auto make = [&folder](const QString& name, const QStringList& arguments) {
        const QString path = QDir(folder.path()).filePath(name);
        const OpenSslTool::Outcome made = OpenSslTool::run(arguments + QStringList{QStringLiteral("-out"), path});
        EXPECT_EQ(made.exitCode, 0) << made.output.toStdString();
        return path;
    };
    // Has to come first, because both encrypted variants are converted from this key.
    const QString sec1 = make(QStringLiteral("sec1.pem"),
                              {QStringLiteral("ecparam"), QStringLiteral("-genkey"), QStringLiteral("-noout"),
                               QStringLiteral("-name"), QStringLiteral("prime256v1")});
    // This older format keeps the ordinary key label and marks the encryption in a header inside
    // the block, so it is refused with a different text than the next one.
    const QString encrypted = make(QStringLiteral("encrypted.pem"),
                                   {QStringLiteral("ec"), QStringLiteral("-in"), sec1, QStringLiteral("-aes128"),
                                    QStringLiteral("-passout"), QStringLiteral("pass:secret")});
    // Here the label itself says that the key is encrypted, so it fails as an unexpected label.
    const QString encryptedPkcs8 = make(QStringLiteral("encrypted8.pem"),
                                        {QStringLiteral("pkcs8"), QStringLiteral("-topk8"), QStringLiteral("-in"), sec1,
                                         QStringLiteral("-passout"), QStringLiteral("pass:secret")});
    // A valid unencrypted key, wrong only in its curve.
    const QString p384 =
        make(QStringLiteral("p384.pem"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"),
                                          QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-384")});
    struct Case {
        QString path;
        bool loads;
        QString description;
    };
    const Case cases[] = {
        {sec1, true, {}},
        {encrypted, false, QStringLiteral("encrypted PEM documents are not supported")},
        {encryptedPkcs8, false, QStringLiteral("unexpected PEM label 'ENCRYPTED PRIVATE KEY' for a private key")},
        {p384, false, QStringLiteral("private key is not a P-256 key")},
        {QDir(folder.path()).filePath(QStringLiteral("missing.pem")), false,
         QStringLiteral("No such file or directory")},
    };
    // Every error names the file it is about.
    for (const Case& c : cases) {
        CertificateResult<P256PrivateKey> key = P256PrivateKey::load(c.path);
        // Stops on a mismatch, because the error is read just below whenever the key did not load.
        ASSERT_EQ(static_cast<bool>(key), c.loads) << c.path.toStdString();
        if (!key) {
            const QString expected = QStringLiteral("'%1': %2").arg(c.path, c.description);
            EXPECT_TRUE(key.error().localizedDescription().startsWith(expected))
                << key.error().localizedDescription().toStdString();
        }
    }
    // Loading a single file reports a missing one by path with code 1005. The manager looks for
    // its files first and reports a missing one by credential name with code 1004, as
    // LoadingFailures expects.
    const QString missingPath = QDir(folder.path()).filePath(QStringLiteral("missing.crt.pem"));
    CertificateResult<X509Certificate> missing = X509Certificate::load(missingPath);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code(), 1005);
    EXPECT_EQ(missing.error().localizedDescription(),
              QStringLiteral("'%1': No such file or directory").arg(missingPath));
}

// Pins the numeric codes 1001 to 1006 and their texts. The detail has a different role in each
// text: a credential name, a path or a reason; the cases with an empty detail have fixed texts.
TEST(CertificateManager, ErrorTexts)
{
    struct Case {
        TLSError error;
        QString detail;
        qint64 code;
        QString description;
    };
    const Case cases[] = {
        {TLSError::noBundledTLSCredential, QStringLiteral("root.crt"), 1004,
         QStringLiteral("Could not load TLS credential with name 'root.crt'")},
        {TLSError::noSuchFileOrDirectory, QStringLiteral("/a/b"), 1005,
         QStringLiteral("'/a/b': No such file or directory")},
        {TLSError::cfError, QStringLiteral("refused"), 1006, QStringLiteral("Underlaying CFError: refused")},
        {TLSError::couldNotLoadKey, {}, 1001, QStringLiteral("Could not load private key.")},
        {TLSError::couldNotLoadCertificate, {}, 1002, QStringLiteral("Could not load certificate.")},
        {TLSError::noSubjectKeyIdentifier, {}, 1003, QStringLiteral("No Subject Key Identifier for CA certificate.")},
    };
    for (const Case& c : cases) {
        const CertificateError error = CertificateError::tls(c.error, c.detail);
        EXPECT_EQ(error.domain(), QStringLiteral("com.trandel.certificate.error"));
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.localizedDescription(), c.description);
        EXPECT_EQ(error.tlsError(), c.error);
    }
}

// Gives each test its own temporary folder with a new authority, so credentials issued in one test
// cannot be seen by another.
class IssuedCredentials : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the bodies use the manager
    // without checking it again.
    void SetUp() override
    {
        manager = makeManager(dataFolder.path());
        ASSERT_TRUE(manager);
    }

    // Returns the credentials of one role, server for true and client for false. Without
    // credentials there is nothing to return, so it reports the error and then ends the whole test
    // program.
    TLSCredentials read(bool server)
    {
        CertificateResult<TLSCredentials> credentials =
            server ? manager->serverCredentials() : manager->clientCredentials();
        if (!credentials) {
            ADD_FAILURE() << credentials.error().localizedDescription().toStdString();
            qFatal("no credentials");
        }
        return credentials.take();
    }

    // Declared before the manager and so destroyed after it: the folder is still there for as long
    // as the manager is.
    QTemporaryDir dataFolder;
    std::unique_ptr<CertificateManager> manager;
};

TEST_F(IssuedCredentials, EachRoleIsIssuedOnceAndTheRolesDiffer)
{
    LogCapture capture;
    const TLSCredentials server = read(true);
    const TLSCredentials again = read(true);
    const TLSCredentials client = read(false);
    // Two reads of the server role but one log line: the second read was answered with the leaf
    // issued by the first.
    EXPECT_EQ(capture.count(QStringLiteral("will create new server certificate with serial")), 1);
    EXPECT_EQ(capture.count(QStringLiteral("will create new client certificate with serial")), 1);

    EXPECT_EQ(again.certificate().der(), server.certificate().der());
    // Guards the dereferences below, as credentials may come without a private key.
    ASSERT_TRUE(server.privateKey() && again.privateKey() && client.privateKey());
    EXPECT_EQ(again.privateKey()->pem(), server.privateKey()->pem());
    EXPECT_NE(client.privateKey()->publicKeyDer(), server.privateKey()->publicKeyDer());
    EXPECT_NE(serialOctets(client.certificate()), serialOctets(server.certificate()));
    EXPECT_EQ(commonName(server.certificate()), QStringLiteral("VelbrinLightsServerLeaf"));
    EXPECT_EQ(commonName(client.certificate()), QStringLiteral("VelbrinLightsClientLeaf"));

    for (const TLSCredentials* credentials : {&server, &client}) {
        EXPECT_EQ(credentials->certificatesDirectoryName(), folderName);
        // The chain holds the leaf followed by the intermediate. The root is left out, since a
        // peer has to trust it beforehand.
        ASSERT_EQ(credentials->trustChain().size(), 2u);
        EXPECT_EQ(credentials->trustChain()[0].der(), credentials->certificate().der());
        EXPECT_EQ(credentials->trustChain()[1].der(), manager->caCertificates().intermediateCertificate().der());
    }

    // Fresh issues and other managers of the same folder make new leaves under the same authority.
    CertificateResult<TLSCredentials> fresh = manager->generateCredentials(true);
    const std::unique_ptr<CertificateManager> other = makeManager(dataFolder.path());
    ASSERT_TRUE(fresh && other);
    // The folder keeps the authority but not the leaves, so a second manager on it issues its own
    // server certificate and key.
    CertificateResult<TLSCredentials> otherServer = other->serverCredentials();
    ASSERT_TRUE(otherServer);
    EXPECT_NE(fresh->certificate().der(), server.certificate().der());
    EXPECT_NE(otherServer->certificate().der(), server.certificate().der());
    EXPECT_NE(otherServer->privateKey()->publicKeyDer(), server.privateKey()->publicKeyDer());
}

// Checks the text form of the chain line by line, then reads it back and has openssl verify the
// leaf with it.
TEST_F(IssuedCredentials, TrustChainPemIsTwoBlocksThatVerify)
{
    const TLSCredentials server = read(true);
    const std::optional<QString> chain = server.trustChainPEM();
    ASSERT_TRUE(chain);
    const QStringList lines = chain->split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("-----BEGIN CERTIFICATE-----"));
    // Because the text was split at line breaks, this also proves that no line break follows the
    // last block; one would add an empty last line.
    EXPECT_EQ(lines.last(), QStringLiteral("-----END CERTIFICATE-----"));
    EXPECT_EQ(lines.count(QStringLiteral("-----BEGIN CERTIFICATE-----")), 2);
    const qsizetype secondBegin = lines.lastIndexOf(QStringLiteral("-----BEGIN CERTIFICATE-----"));
    // The second block follows the first directly, with no blank line or other text between them.
    EXPECT_EQ(lines[secondBegin - 1], QStringLiteral("-----END CERTIFICATE-----"));
    for (const QString& line : lines) {
        // A full PEM line has 64 characters, which encode 48 bytes.
        EXPECT_LE(line.size(), 64);
        EXPECT_FALSE(line.isEmpty());
    }
    // Base64 lines are full except the last of each block.
    EXPECT_EQ(lines[1].size(), 64);
    EXPECT_EQ(*chain, server.certificate().pem() + QLatin1Char('\n') +
                          manager->caCertificates().intermediateCertificate().pem());
    // The text holds two certificates, and fromPem() must return the first of them, the leaf.
    CertificateResult<X509Certificate> leaf = X509Certificate::fromPem(chain->toUtf8());
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->der(), server.certificate().der());

    // These files go directly into the data folder, beside the authority's own folder, which stays
    // unchanged.
    const QString root = OpenSslTool::writeFile(dataFolder.path(), QStringLiteral("root-copy.pem"),
                                                manager->caCertificates().rootCertificate().pem());
    const QString chainPath = OpenSslTool::writeFile(dataFolder.path(), QStringLiteral("chain.pem"), *chain);
    const QString leafPath =
        OpenSslTool::writeFile(dataFolder.path(), QStringLiteral("leaf.pem"), server.certificate().pem());
    // Only the root is trusted. The chain file merely offers candidates, so the check passes only
    // if the intermediate links the leaf to the root.
    const OpenSslTool::Outcome verified = OpenSslTool::run(
        {QStringLiteral("verify"), QStringLiteral("-CAfile"), root, QStringLiteral("-untrusted"), chainPath, leafPath});
    EXPECT_EQ(verified.exitCode, 0) << verified.output.toStdString();

    // An empty chain gives no value at all instead of an empty text.
    const TLSCredentials empty(server.certificate(), std::nullopt, std::nullopt, {});
    EXPECT_FALSE(empty.trustChainPEM().has_value());
}

// Serial numbers are random, positive and fit the 20 octets of RFC 5280 with their sign octet.
TEST_F(IssuedCredentials, SerialNumbersStayWithinTwentyOctets)
{
    // The values are random, so a bound that breaks only now and then needs many draws to show up.
    for (int draw = 0; draw < 2000; ++draw) {
        const std::optional<QByteArray> serial = X509Building::randomSerialNumber();
        ASSERT_TRUE(serial);
        ASSERT_GE(serial->size(), 1);
        // No leading zero octet: the raw number comes in its shortest form, without the sign
        // octet.
        ASSERT_NE(serial->at(0), '\0');
        // DER integers are signed, so a first octet with its top bit set gets a zero octet in
        // front. Twenty octets starting with 0x7f stay at 20 and pass; twenty starting with 0x80
        // would become 21 and fail.
        const bool signOctet = (static_cast<unsigned char>(serial->at(0)) & 0x80U) != 0;
        ASSERT_LE(serial->size() + (signOctet ? 1 : 0), 20) << serial->toHex().toStdString();
    }
    // Checks the same limit on issued certificates, taking the server and client roles in turn,
    // eight of each.
    for (int issue = 0; issue < 16; ++issue) {
        CertificateResult<TLSCredentials> credentials = manager->generateCredentials(issue % 2 == 0);
        ASSERT_TRUE(credentials);
        // These octets already include any sign octet, so the size is compared with 20 directly,
        // and a clear top bit means a positive number.
        const QByteArray octets = serialOctets(credentials->certificate());
        EXPECT_LE(octets.size(), 20);
        EXPECT_EQ(static_cast<unsigned char>(octets.at(0)) & 0x80U, 0U);
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
