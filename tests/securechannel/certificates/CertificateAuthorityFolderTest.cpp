/*
 * Checks what CertificateAuthorityFolder::prepare does to a data folder on disk before the
 * authority is used. One test plants leftovers of an interrupted creation, the other loosens file
 * modes; both then run prepare again and inspect the disk and the captured log. Each case ends by
 * loading the authority, which shows that the cleanup left it usable.
 */
#include "securechannel/certificates/CertificateAuthorityFolder.h"
#include "securechannel/certificates/CACertificates.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <optional>

namespace {
namespace LUMIDOCK_UNITY_ID {

const QString folderName = QStringLiteral("pki_Vantor_Vell_Rix");

// ASSERT macros need a function returning void. A failure here leaves only this helper, and the
// calling test carries on.
void prepare(const QString& dataFolder)
{
    const std::optional<CertificateError> error = CertificateAuthorityFolder::prepare(dataFolder, folderName);
    ASSERT_FALSE(error) << error->localizedDescription().toStdString();
}

void loads(const QString& dataFolder)
{
    const CertificateResult<CACertificates> authority = CACertificates::load(dataFolder, folderName);
    EXPECT_TRUE(authority) << authority.error().localizedDescription().toStdString();
}

// The mask drops the file type but keeps the setuid, setgid and sticky bits, so a regular file's
// 0100600 becomes 0600 and a stray special bit would still fail the comparison.
mode_t modeOnDisk(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// Leaves a PEM header cut off after 15 bytes. Since the folder is not empty, removing it takes a
// recursive delete.
void makeFolderWithFile(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(path));
    QFile file(QDir(path).filePath(QStringLiteral("root.crt.pem")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("-----BEGIN CERT"), 15);
}

// A creation killed before it renamed its staging folder into place leaves that folder, half written; the next start
// removes it, whether the authority is still to be made or was made by another run since. Folders that only look
// alike stay.
TEST(CertificateAuthorityFolder, RemovesStagingLeftByAnInterruptedCreation)
{
    // A staging name is a dot, the folder name, a hyphen and six characters. The look-alikes each
    // break one part: a five-character suffix, another folder name, and no leading dot.
    const QString staging = QStringLiteral(".pki_Vantor_Vell_Rix-a1B2c3");
    const QStringList lookAlikes = {QStringLiteral(".pki_Vantor_Vell_Rix-a1B2c"), QStringLiteral(".pki_Other-a1B2c3"),
                                    QStringLiteral("pki_Vantor_Vell_Rix-a1B2c3")};
    for (const bool authorityMade : {false, true}) {
        SCOPED_TRACE(authorityMade ? "authority made before" : "no authority yet");
        const QTemporaryDir dataFolder;
        const QDir data(dataFolder.path());
        if (authorityMade) {
            // The authority has to be made before the staging folder is planted, or this call
            // would already remove the leftover outside the log capture.
            prepare(data.path());
        }
        makeFolderWithFile(data.filePath(staging));
        for (const QString& name : lookAlikes) {
            makeFolderWithFile(data.filePath(name));
        }
        LogCapture capture;
        prepare(data.path());
        EXPECT_FALSE(data.exists(staging));
        for (const QString& name : lookAlikes) {
            EXPECT_TRUE(data.exists(name)) << name.toStdString();
        }
        // One entry for four planted folders: the look-alikes are not reported either.
        EXPECT_EQ(capture.count(QStringLiteral("left by an interrupted creation")), 1);
        loads(data.path());
    }
}

// Modes that let anyone but the owner near the authority are tightened to owner-only and logged; stricter modes stay.
TEST(CertificateAuthorityFolder, TightensLooseModesAndLogsThem)
{
    struct Case {
        QString entry; // empty: the authority folder itself
        mode_t mode;
        mode_t expected;
    };
    // Each expected mode is the given mode with the group and other bits cleared, as in 0640 &
    // 0700 = 0600. The owner's bits are not filled up, so a read-only key at 0400 stays 0400 and
    // is not widened to 0600.
    const Case cases[] = {
        {{}, 0755, 0700},
        {{}, 0711, 0700},
        {{}, 0700, 0700},
        {CACertificates::rootCertificateName, 0644, 0600},
        {CACertificates::intermediateCertificateName, 0664, 0600},
        {CACertificates::intermediateKeyName, 0640, 0600},
        {CACertificates::intermediateKeyName, 0604, 0600},
        {CACertificates::intermediateKeyName, 0400, 0400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.entry).arg(c.mode, 0, 8).toStdString());
        const QTemporaryDir dataFolder;
        prepare(dataFolder.path());
        const QDir folder(QDir(dataFolder.path()).filePath(folderName));
        const QString path = c.entry.isEmpty() ? folder.path() : folder.filePath(CACertificates::fileName(c.entry));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);

        // Capturing starts after the first prepare, so messages from making the authority are not
        // counted.
        LogCapture capture;
        prepare(dataFolder.path());
        EXPECT_EQ(modeOnDisk(path), c.expected);
        // The first count ties the message to the changed path; the second shows that no other
        // entry was reported as well.
        EXPECT_EQ(capture.count(QStringLiteral("'%1' had mode").arg(path)), c.mode == c.expected ? 0 : 1);
        EXPECT_EQ(capture.count(QStringLiteral("had mode")), c.mode == c.expected ? 0 : 1);
        loads(dataFolder.path());
    }
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
