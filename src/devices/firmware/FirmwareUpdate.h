#pragma once

#include "devices/firmware/FirmwareImageProblem.h"
#include "devices/light/LightDevice.h"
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
// the version text is the three parts in decimal joined by "." ("1.0.12"). The two bytes before the version name
// the board the image is built for, an unsigned 16-bit little-endian number as the light reports its board type.
//
// An image is checked before it is taken, whether it ships with the program or the user picked it: a regular file
// of at most maximumImageSize bytes that is long enough to carry its header. Anything else never reaches a light.
// Whether the image suits a particular light is FirmwareImageCheck's question.
class FirmwareUpdate final {
public:
    static constexpr qint64 boardTypeOffset = 44;
    static constexpr qint64 versionOffset = 46;
    static constexpr qint64 minimumImageSize = versionOffset + 8;
    // The lights' images are a few hundred kilobytes; a file many times that size is none of theirs, and the whole
    // image is held in memory while it is sent.
    static constexpr qint64 maximumImageSize = 4 * 1024 * 1024;

    // What loading an image file gave: the image, or why the file was refused and the text that was logged.
    class Loaded final {
    public:
        // Implicit, so that a loader returns its image as it is.
        // NOLINTNEXTLINE(google-explicit-constructor)
        Loaded(std::unique_ptr<FirmwareUpdate> image) : m_image(std::move(image)) {}
        Loaded(FirmwareImageProblem problem, QString error) : m_problem(problem), m_error(std::move(error)) {}

        explicit operator bool() const { return m_image != nullptr; }
        FirmwareUpdate* get() const { return m_image.get(); }
        FirmwareUpdate* operator->() const { return m_image.get(); }
        std::unique_ptr<FirmwareUpdate> take() { return std::move(m_image); }
        std::optional<FirmwareImageProblem> problem() const { return m_problem; }
        const QString& error() const { return m_error; }

    private:
        std::unique_ptr<FirmwareUpdate> m_image;
        std::optional<FirmwareImageProblem> m_problem;
        QString m_error;
    };

    FirmwareUpdate(const FirmwareUpdate&) = delete;
    FirmwareUpdate& operator=(const FirmwareUpdate&) = delete;

    // Reads and checks an image file for pieces of chunkSize bytes (positive). A refused file's error is also
    // logged.
    static Loaded load(const QString& filePath, int chunkSize);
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

    // The name of the file the image was read from, without its folder.
    const QString& fileName() const { return m_fileName; }
    const QString& version() const { return m_version.version; }
    int buildNumber() const { return m_version.build; }
    quint16 boardType() const { return m_boardType; }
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
    FirmwareUpdate(QString fileName, QByteArray data, int chunkSize);

    // The data URL with the current offset as its query.
    std::optional<QUrl> dataURL(const QString& dataUrlText) const;

    QString m_fileName;
    FirmwareVersionInfo m_version;
    quint16 m_boardType;
    qint64 m_size;
    QByteArray m_data;
    qint64 m_currentOffset = 0;
    int m_chunkSize;
};
