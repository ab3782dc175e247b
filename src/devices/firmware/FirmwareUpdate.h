#pragma once

#include "devices/light/LightDevice.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/requests/DeviceRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One firmware image on its way to one light: the whole file, sent unchanged in pieces of a fixed size, each a PUT
// of "/velbrin/firmware-update/data" carrying its byte offset in the query item "offset". The image carries its
// version at bytes 46 to 53: three version parts and a build number, each an unsigned 16-bit little-endian number;
// the version text is the three parts in decimal joined by "." ("1.0.12").
//
// An image is checked before it is taken, whether it ships with the program or the user picked it: a regular file
// of at most maximumImageSize bytes that is long enough to carry its version. Anything else never reaches a light.
class FirmwareUpdate final {
public:
    static constexpr qint64 versionOffset = 46;
    static constexpr qint64 minimumImageSize = versionOffset + 8;
    // The lights' images are a few hundred kilobytes; the whole image is held in memory while it is sent.
    static constexpr qint64 maximumImageSize = 16 * 1024 * 1024;

    FirmwareUpdate(const FirmwareUpdate&) = delete;
    FirmwareUpdate& operator=(const FirmwareUpdate&) = delete;

    // Reads and checks an image file for pieces of chunkSize bytes (positive). The error says why a file was
    // refused; it is also logged.
    static Decoded<FirmwareUpdate> load(const QString& filePath, int chunkSize);
    // The image that ships for a product class's firmware file name; nothing when none ships or it does not load.
    static std::unique_ptr<FirmwareUpdate> loadShipped(const QString& fileName, int chunkSize);

    // The path of the shipped image "<fileName>.bin" in the program's firmware folder: "firmware" beside the
    // program (a build tree), else "../share/lumidock/firmware" from it (an installation). Nothing (logged) when
    // neither holds one.
    static std::optional<QString> fileURL(const QString& fileName);
    // The version at byte 46 of an image file; nothing when the file cannot be opened or is too short.
    static std::optional<FirmwareVersionInfo> peekVersion(const QString& filePath);
    // The version in the first bytes of an image; nothing when they are too few.
    static std::optional<FirmwareVersionInfo> versionOf(const QByteArray& header);

    const QString& version() const { return m_version.version; }
    int buildNumber() const { return m_version.build; }
    qint64 size() const { return m_size; }
    // The bytes not yet moved into requests.
    const QByteArray& data() const { return m_data; }
    qint64 currentOffset() const { return m_currentOffset; }
    int chunkSize() const { return m_chunkSize; }
    // "1.0.12 (213)".
    QString displayVersion() const;

    // The data requests for the light at baseURL, in offset order: a full piece of chunkSize bytes each, then the
    // shorter rest, if any. Moves the bytes into the requests: afterwards data() holds only the last, shorter
    // piece (or nothing) and currentOffset() is its offset. Build once per update.
    QList<std::shared_ptr<DeviceRequest>> buildRequests(const QString& baseURL);

private:
    FirmwareUpdate(QByteArray data, int chunkSize, FirmwareVersionInfo version);

    // The data URL with the current offset as its query.
    std::optional<QUrl> dataURL(const QString& dataUrlText) const;

    FirmwareVersionInfo m_version;
    qint64 m_size;
    QByteArray m_data;
    qint64 m_currentOffset = 0;
    int m_chunkSize;
};
