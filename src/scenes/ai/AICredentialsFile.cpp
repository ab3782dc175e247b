/*
 * Obtains the signing keys in steps that each can refuse: a password must be present, the file
 * must pass its checks and fit the size limit, the bytes must decrypt, and the result must parse.
 * The helpers return a Refusal; read() logs its reason and passes on just the Failure, and
 * signingKey() turns each Failure into one error. Nothing is kept between calls, so a changed file
 * counts from the next call on.
 */
#include "scenes/ai/AICredentialsFile.h"

#include "foundation/logging/Logger.h"
#include "scenes/ai/PasswordEncryptedData.h"

#include <QDir>
#include <QFile>

#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Failure = AICredentialsFile::Failure;

// Pairs the value the caller receives with the text meant for the log.
struct Refusal {
    Failure failure;
    QString reason;
};

QString decryptionReason(PasswordEncryptedData::Failure failure)
{
    switch (failure) {
    case PasswordEncryptedData::Failure::tooShort:
        return QStringLiteral("too short to be sealed data");
    case PasswordEncryptedData::Failure::unknownFormat:
        return QStringLiteral("not sealed with a password in format version 3");
    case PasswordEncryptedData::Failure::authenticationFailed:
        return QStringLiteral("the password does not open it, or it was altered");
    case PasswordEncryptedData::Failure::decryptionFailed:
        break;
    }
    // Serves decryptionFailed and any value outside the enumeration. With no default in the
    // switch, a compiler can warn when a new enumerator is left out.
    return QStringLiteral("it does not decrypt");
}

// Closes the descriptor on every return path of the reader. It expects an open one, so the result
// of open() is tested first. A copy would close the same number twice, perhaps after another file
// had been given it.
class Descriptor final {
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { ::close(m_descriptor); }
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens without following a link and without waiting on a pipe, then judges what was opened, so the file checked
// is the file read.
std::variant<QByteArray, Refusal> readSecretFile(const QString& path)
{
    // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps a pipe without a writer from
    // holding up the program. O_CLOEXEC keeps the descriptor from programs started later.
    const int opened = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) {
        // Saved at once, because later calls may overwrite errno.
        const int error = errno;
        if (error == ENOENT) {
            return Refusal{Failure::noFile, QStringLiteral("there is no file")};
        }
        if (error == ELOOP) {
            return Refusal{Failure::unsafeFile, QStringLiteral("it is a symbolic link")};
        }
        return Refusal{Failure::unreadableFile, systemError(error)};
    }
    const Descriptor descriptor(opened);
    struct stat status {};
    // A folder can be opened for reading as well, so a successful open() does not yet prove a
    // regular file.
    if (::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return Refusal{Failure::unsafeFile, QStringLiteral("it is not a regular file")};
    }
    if (status.st_uid != ::geteuid()) {
        return Refusal{Failure::unsafeFile, QStringLiteral("it belongs to another user")};
    }
    // Any single bit for group or others is enough to refuse: 0640 leaves 0040 under the mask and
    // is reported as "0640". Modes such as 0400 and 0600 leave 0 and pass.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return Refusal{Failure::unsafeFile, QStringLiteral("others may use it (mode %1, not 0600)")
                                                .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'))};
    }
    // One byte above the limit, 65537 in all: a file of exactly 65536 bytes is accepted, while a
    // larger one shows itself by filling the buffer, without being read to its end.
    QByteArray bytes(AICredentialsFile::maximumSize + 1, '\0');
    qsizetype filled = 0;
    // read() may deliver less than asked, so it is repeated until the buffer is full or 0 marks
    // the end of the file. An interrupted call is simply tried again.
    while (filled < bytes.size()) {
        const ssize_t count =
            ::read(descriptor.get(), bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return Refusal{Failure::unreadableFile, systemError(errno)};
        }
        if (count == 0) {
            break;
        }
        filled += count;
    }
    if (filled > AICredentialsFile::maximumSize) {
        return Refusal{Failure::unreadableFile,
                       QStringLiteral("it is larger than %1 bytes").arg(AICredentialsFile::maximumSize)};
    }
    // Cuts off the unused zero bytes, which would otherwise be taken for sealed data. An empty
    // file gives an empty array, left to the decryption to judge.
    bytes.truncate(filled);
    return bytes;
}

std::variant<AICredentials, Refusal> readCredentials(const QString& path, const std::optional<QString>& password)
{
    // Tested before the file is touched, so without a password the result is noPassword even when
    // the file is missing too.
    if (!password) {
        return Refusal{Failure::noPassword, QStringLiteral("no password is configured")};
    }
    std::variant<QByteArray, Refusal> sealed = readSecretFile(path);
    if (Refusal* refusal = std::get_if<Refusal>(&sealed)) {
        return std::move(*refusal);
    }
    std::variant<QByteArray, PasswordEncryptedData::Failure> opened =
        PasswordEncryptedData::decrypt(std::get<QByteArray>(sealed), password->toUtf8());
    if (const auto* failure = std::get_if<PasswordEncryptedData::Failure>(&opened)) {
        return Refusal{Failure::undecryptable, decryptionReason(*failure)};
    }
    QByteArray& plaintext = std::get<QByteArray>(opened);
    QString error;
    std::optional<AICredentials> credentials = AICredentials::fromJson(plaintext, &error);
    // Wipes the decrypted text before either return, whether or not it parsed. A plain memset
    // could be optimised away, since the buffer is not read again.
    OPENSSL_cleanse(plaintext.data(), static_cast<std::size_t>(plaintext.size()));
    if (!credentials) {
        return Refusal{Failure::undecodable, QStringLiteral("its content is no credentials: %1").arg(error)};
    }
    return std::move(*credentials);
}

} // namespace

QString AICredentialsFile::fileName()
{
    return QStringLiteral("credentials.enc");
}

std::variant<AICredentials, Failure> AICredentialsFile::read(const QString& dataFolder,
                                                             const std::optional<QString>& password)
{
    const QString path = QDir(dataFolder).filePath(fileName());
    std::variant<AICredentials, Refusal> credentials = readCredentials(path, password);
    if (const Refusal* refusal = std::get_if<Refusal>(&credentials)) {
        LD_LOG(Error, General, QStringLiteral("AI credentials in %1 not read: %2").arg(path, refusal->reason));
        return refusal->failure;
    }
    return std::get<AICredentials>(std::move(credentials));
}

std::variant<QString, ArtificialIntelligenceConnectorError>
AICredentialsFile::signingKey(const QString& dataFolder, const std::optional<QString>& password, bool staging)
{
    const std::variant<AICredentials, Failure> credentials = read(dataFolder, password);
    if (!std::holds_alternative<AICredentials>(credentials)) {
        // read() has already logged the reason, so nothing is logged here.
        return ArtificialIntelligenceConnectorError::signingKeyNotFound();
    }
    std::variant<QString, ArtificialIntelligenceConnectorError> key = std::get<AICredentials>(credentials).key(staging);
    if (std::holds_alternative<ArtificialIntelligenceConnectorError>(key)) {
        // The file was read without a failure, so nothing has been logged yet. The line names the
        // absent member, not a key's value.
        LD_LOG(Error, General,
               QStringLiteral("AI credentials hold no %1")
                   .arg(QLatin1String(staging ? "signingKeyStaging" : "signingKey")));
    }
    return key;
}
