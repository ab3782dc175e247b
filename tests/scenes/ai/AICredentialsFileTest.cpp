/*
 * Exercises AICredentialsFile on real files in a temporary folder. A test seals JSON under a
 * password, writes it with chosen permission bits and reads it back through the folder, so the
 * checks on the file itself, the decryption and the decoding run one after another. The fixture
 * supplies the right file name, mode and password by default, which lets a case change one
 * condition and leave the rest valid. Results are compared as values: the decoded keys, or a
 * failure together with what was logged.
 */
#include "scenes/ai/AICredentialsFile.h"

#include "tests/support/LogCapture.h"
#include "tests/support/PasswordSealing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace LUMIDOCK_UNITY_ID {

using Failure = AICredentialsFile::Failure;

const QString password = QStringLiteral("a password of 64 letters and digits would be here 0123456789abcd");
const QByteArray keys = QByteArrayLiteral(R"({"signingKey":"production key","signingKeyStaging":"staging key"})");

class AICredentialsFileTest : public ::testing::Test {
protected:
    // AICredentialsFile::read is given the folder alone, so this name has to be the one it looks
    // for; under another name the valid cases would end as noFile.
    QString path() const { return QDir(m_folder.path()).filePath(QStringLiteral("credentials.enc")); }

    // The mode is set by chmod after writing because the mode of a newly created file also depends
    // on the process's umask. A failing ASSERT leaves only this function: the failure is recorded,
    // but the calling test goes on.
    void write(const QByteArray& bytes, mode_t mode = 0600, const QString& at = QString()) const
    {
        const QString target = at.isEmpty() ? path() : at;
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode), 0);
    }

    // Passing std::nullopt stands for a configuration without a password, which is different from
    // passing a wrong one.
    std::variant<AICredentials, Failure> read(const std::optional<QString>& withPassword = password) const
    {
        return AICredentialsFile::read(m_folder.path(), withPassword);
    }

    // Deleted with the fixture, and each test gets a fixture of its own, so files don't carry over
    // from one test to the next.
    QTemporaryDir m_folder;
};

TEST_F(AICredentialsFileTest, ReadsTheSealedKeys)
{
    // Both modes keep group and others out; a file its owner can't write (0400) is as acceptable
    // as 0600.
    for (const mode_t mode : {0600, 0400}) {
        write(sealWithPassword(keys, password.toUtf8()), mode);
        const std::variant<AICredentials, Failure> credentials = read();
        ASSERT_TRUE(std::holds_alternative<AICredentials>(credentials)) << mode;
        EXPECT_EQ(std::get<AICredentials>(credentials).signingKey, QStringLiteral("production key"));
        EXPECT_EQ(std::get<AICredentials>(credentials).signingKeyStaging, QStringLiteral("staging key"));
        // Gives the owner write access back: write() reopens the same file, and with mode 0400
        // that open would fail for anyone but root.
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0600), 0);
    }
}

// Every missing or bad piece is a failure value with its reason logged once; none ends the program or waits.
TEST_F(AICredentialsFileTest, EveryMissingPieceIsAFailureWithItsReason)
{
    const QByteArray sealed = sealWithPassword(keys, password.toUtf8());
    QByteArray altered = sealed;
    // Flips one bit and keeps the length, so the case fails on the content and not as data that is
    // too short.
    altered[40] = static_cast<char>(altered.at(40) ^ 0x80);
    const QString elsewhere = QDir(m_folder.path()).filePath(QStringLiteral("elsewhere.enc"));
    struct {
        const char* name;
        // Captures the locals above by reference, which is fine because it runs inside this test
        // while they still exist.
        std::function<void()> prepare;
        std::optional<QString> password;
        Failure failure;
        const char* reason;
    } const cases[] = {
        {"no password", [&] { write(sealed); }, std::nullopt, Failure::noPassword, "no password is configured"},
        {"no file", [] {}, password, Failure::noFile, "there is no file"},
        {"readable by the group", [&] { write(sealed, 0640); }, password, Failure::unsafeFile,
         "others may use it (mode 0640, not 0600)"},
        {"writable by others", [&] { write(sealed, 0602); }, password, Failure::unsafeFile,
         "others may use it (mode 0602, not 0600)"},
        {"a link",
         [&] {
             // The link's target is a valid sealed file with mode 0600, so the link itself is the
             // one thing left to refuse.
             write(sealed, 0600, elsewhere);
             ASSERT_TRUE(QFile::link(elsewhere, path()));
         },
         password, Failure::unsafeFile, "it is a symbolic link"},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(path())); }, password, Failure::unsafeFile,
         "it is not a regular file"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0); }, password,
         Failure::unsafeFile, "it is not a regular file"},
        {"too large", [&] { write(QByteArray(AICredentialsFile::maximumSize + 1, 'x')); }, password,
         Failure::unreadableFile, "it is larger than 65536 bytes"},
        {"empty", [&] { write(QByteArray()); }, password, Failure::undecryptable, "too short to be sealed data"},
        {"wrong password", [&] { write(sealed); }, QStringLiteral("guess"), Failure::undecryptable,
         "the password does not open it, or it was altered"},
        {"damaged", [&] { write(altered); }, password, Failure::undecryptable,
         "the password does not open it, or it was altered"},
        {"not credentials", [&] { write(sealWithPassword("[1,2]", password.toUtf8())); }, password,
         Failure::undecodable, "its content is no credentials: not a JSON object"},
    };
    // The pipe row also guards against waiting: a plain blocking open of a pipe for reading
    // doesn't return until a writer appears, and this test has none.
    for (const auto& c : cases) {
        // Clears what the previous row left. The first call removes a file, link or pipe, the
        // second a folder; results are ignored because at least one of them has nothing to do.
        QFile::remove(path());
        QDir(path()).removeRecursively();
        c.prepare();
        // Starts after prepare(), so the single line expected below can come only from the read.
        LogCapture capture;
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's arguments.
        EXPECT_EQ(read(c.password), (std::variant<AICredentials, Failure>(c.failure))) << c.name;
        // Has to stop the test on a mismatch, since front() below needs a line to exist.
        ASSERT_EQ(capture.lines().size(), 1u) << c.name;
        EXPECT_EQ(capture.lines().front().level, LogLevel::Error);
        EXPECT_TRUE(capture.lines().front().message.endsWith(
            QStringLiteral("AI credentials in %1 not read: %2").arg(path(), QLatin1String(c.reason))))
            << capture.lines().front().message.toStdString();
    }
}

TEST_F(AICredentialsFileTest, RefusesAnotherUsersFile)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file away";
    }
    write(sealWithPassword(keys, password.toUtf8()));
    ASSERT_EQ(::chown(QFile::encodeName(path()).constData(), 65534, 65534), 0);
    // The mode is still 0600 and root could read the file regardless, so this refusal has to come
    // from comparing the owner.
    EXPECT_EQ(read(), (std::variant<AICredentials, Failure>(Failure::unsafeFile)));
}

// The key for a request comes with the configured password; a missing staging key or password is the service's
// signingKeyNotFound error.
TEST_F(AICredentialsFileTest, SigningKeyUsesTheConfiguredPassword)
{
    using KeyResult = std::variant<QString, ArtificialIntelligenceConnectorError>;
    const KeyResult notFound = ArtificialIntelligenceConnectorError::signingKeyNotFound();
    write(sealWithPassword(R"({"signingKey":"production key"})", password.toUtf8()));

    EXPECT_EQ(AICredentialsFile::signingKey(m_folder.path(), password, false),
              KeyResult(QStringLiteral("production key")));
    {
        // The block ends this capture before the next one starts, so each count covers its own
        // call.
        LogCapture capture;
        EXPECT_EQ(AICredentialsFile::signingKey(m_folder.path(), password, true), notFound);
        EXPECT_EQ(capture.count(QStringLiteral("AI credentials hold no signingKeyStaging")), 1);
    }

    LogCapture capture;
    EXPECT_EQ(AICredentialsFile::signingKey(m_folder.path(), std::nullopt, false), notFound);
    EXPECT_EQ(capture.count(QStringLiteral("no password is configured")), 1);
}

} // namespace LUMIDOCK_UNITY_ID
} // namespace
