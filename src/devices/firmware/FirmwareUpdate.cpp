#include "devices/firmware/FirmwareUpdate.h"

#include "foundation/logging/Logger.h"
#include "foundation/requests/UrlHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QtEndian>

namespace {

// Where the shipped images lie relative to the program: beside it in a build tree, under share/ when installed.
const QStringList shippedFirmwareFolders = {QStringLiteral("firmware"), QStringLiteral("../share/lumidock/firmware")};

// The version parts and the build at the start of the bytes, which must hold at least 8.
FirmwareVersionInfo versionAt(const char* bytes)
{
    const auto part = [bytes](int index) { return qFromLittleEndian<quint16>(bytes + 2 * index); };
    return FirmwareVersionInfo{QStringLiteral("%1.%2.%3").arg(part(0)).arg(part(1)).arg(part(2)), part(3)};
}

void logError(const QString& function, const QString& message)
{
    public_os_log(LogCategory::General, LogLevel::Error, function + QLatin1Char(' ') + message);
}

// The images are the lights' maker's, and a build without them is how the program ships: a product without its image
// is said once, as information.
void logMissingImage(const QString& fileName)
{
    static QMutex mutex;
    static QSet<QString> told;
    const QMutexLocker lock(&mutex);
    if (told.contains(fileName)) {
        return;
    }
    told.insert(fileName);
    public_os_log(LogCategory::General, LogLevel::Info,
                  QStringLiteral("fileURL(from:) could not find file %1.bin in application bundle").arg(fileName));
}

FirmwareUpdate::Loaded refuse(FirmwareImageProblem problem, const QString& message)
{
    logError(QStringLiteral("init(fileURL:chunkSize:) Error"), message);
    return {problem, message};
}

// Checked before a byte is read, so a device file, a pipe or a huge file is refused without being opened. The path
// is outside text: it fills the message in one go, so a "%1" in a file name is not taken for a placeholder.
std::optional<FirmwareUpdate::Loaded> refuseUnfitFile(const QFileInfo& info)
{
    const QString path = info.filePath();
    if (!info.exists()) {
        return refuse(FirmwareImageProblem::unreadable, QStringLiteral("firmware file %1 does not exist").arg(path));
    }
    if (!info.isFile()) {
        return refuse(FirmwareImageProblem::unreadable,
                      QStringLiteral("firmware file %1 is not a regular file").arg(path));
    }
    if (info.size() > FirmwareUpdate::maximumImageSize) {
        return refuse(FirmwareImageProblem::tooLarge,
                      QStringLiteral("firmware file %1 is too large (%2 bytes, at most %3)")
                          .arg(path, QString::number(info.size()), QString::number(FirmwareUpdate::maximumImageSize)));
    }
    return std::nullopt;
}

} // namespace

FirmwareUpdate::FirmwareUpdate(QString fileName, QByteArray data, int chunkSize)
    : m_fileName(std::move(fileName)), m_version(*versionOf(data)),
      m_boardType(qFromLittleEndian<quint16>(data.constData() + boardTypeOffset)), m_size(data.size()),
      m_data(std::move(data)), m_chunkSize(chunkSize)
{
}

FirmwareUpdate::Loaded FirmwareUpdate::load(const QString& filePath, int chunkSize)
{
    if (chunkSize <= 0) {
        qFatal("FirmwareUpdate needs a positive piece size (got %d)", chunkSize);
    }
    const QFileInfo info(filePath);
    if (std::optional<Loaded> refused = refuseUnfitFile(info)) {
        return std::move(*refused);
    }
    QFile file(filePath);
    const auto unreadable = [&file, &filePath] {
        return refuse(FirmwareImageProblem::unreadable,
                      QStringLiteral("could not read firmware file %1: %2").arg(filePath, file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly)) {
        return unreadable();
    }
    // One byte more than allowed, so a file that grew since it was checked is still caught.
    QByteArray data = file.read(maximumImageSize + 1);
    if (file.error() != QFileDevice::NoError) {
        return unreadable();
    }
    if (data.size() > maximumImageSize) {
        return refuse(FirmwareImageProblem::tooLarge,
                      QStringLiteral("firmware file %1 is too large (more than %2 bytes)")
                          .arg(filePath, QString::number(maximumImageSize)));
    }
    if (data.size() < minimumImageSize) {
        return refuse(FirmwareImageProblem::tooShort,
                      QStringLiteral("firmware file %1 is too short to carry its version (%2 bytes, at least %3)")
                          .arg(filePath, QString::number(data.size()), QString::number(minimumImageSize)));
    }
    return std::unique_ptr<FirmwareUpdate>(new FirmwareUpdate(info.fileName(), std::move(data), chunkSize));
}

std::unique_ptr<FirmwareUpdate> FirmwareUpdate::loadShipped(const QString& fileName, int chunkSize)
{
    const std::optional<QString> path = fileURL(fileName);
    if (!path) {
        return nullptr;
    }
    return load(*path, chunkSize).take();
}

std::optional<QString> FirmwareUpdate::fileURL(const QString& fileName)
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const QString& folder : shippedFirmwareFolders) {
        const QString path = programFolder.filePath(folder + QLatin1Char('/') + fileName + QStringLiteral(".bin"));
        if (QFileInfo(path).isFile()) {
            return QDir::cleanPath(path);
        }
    }
    logMissingImage(fileName);
    return std::nullopt;
}

std::optional<FirmwareVersionInfo> FirmwareUpdate::peekVersion(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        logError(QStringLiteral("peekVersion(from:)"),
                 QStringLiteral("could not open firmware file handle %1").arg(file.errorString()));
        return std::nullopt;
    }
    if (!file.seek(versionOffset)) {
        logError(QStringLiteral("peekVersion(from:)"),
                 QStringLiteral("could not seek in firmware file %1").arg(file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.read(8);
    if (bytes.size() < 8) {
        return std::nullopt;
    }
    return versionAt(bytes.constData());
}

std::optional<FirmwareVersionInfo> FirmwareUpdate::versionOf(const QByteArray& header)
{
    if (header.size() < minimumImageSize) {
        return std::nullopt;
    }
    return versionAt(header.constData() + versionOffset);
}

QString FirmwareUpdate::displayVersion() const
{
    return QStringLiteral("%1 (%2)").arg(m_version.version, QString::number(m_version.build));
}

std::optional<QUrl> FirmwareUpdate::dataURL(const QString& dataUrlText) const
{
    return urlByAppeningParams(QUrl(dataUrlText, QUrl::StrictMode),
                               {{QStringLiteral("offset"), QString::number(m_currentOffset)}});
}

QList<std::shared_ptr<DeviceRequest>> FirmwareUpdate::buildRequests(const QString& baseURL)
{
    const QString dataUrlText = baseURL + rawValue(RequestUrl::firmwareUpdateData);
    QList<std::shared_ptr<DeviceRequest>> requests;
    requests.reserve(static_cast<qsizetype>(m_size / m_chunkSize + 1));
    const auto noDataToSend = [&requests] {
        logError(QStringLiteral("buildRequests(baseURL:)"), QStringLiteral("no data to send"));
        return requests;
    };
    for (qint64 remaining = m_size; remaining >= m_chunkSize; remaining -= m_chunkSize) {
        const std::optional<QUrl> url = dataURL(dataUrlText);
        if (!url) {
            return noDataToSend();
        }
        // Removing from the front only moves the array's start, so the image is not copied piece by piece.
        requests.append(std::make_shared<DeviceRequest>(RequestMethod::put, *url, m_data.first(m_chunkSize)));
        m_data.remove(0, m_chunkSize);
        m_currentOffset += m_chunkSize;
    }
    if (!m_data.isEmpty()) {
        if (const std::optional<QUrl> url = dataURL(dataUrlText)) {
            requests.append(std::make_shared<DeviceRequest>(RequestMethod::put, *url, m_data));
            return requests;
        }
    }
    return noDataToSend();
}
