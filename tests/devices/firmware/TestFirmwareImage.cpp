/*
 * Builds patterned firmware images with a version header and writes them to disk; an image too
 * small or a failed write ends the program.
 */
#include "tests/devices/firmware/TestFirmwareImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

namespace TestFirmwareImage {

QByteArray make(qsizetype size, std::array<quint16, 3> version, quint16 build, quint16 boardType)
{
    constexpr qsizetype boardTypeOffset = 44;
    constexpr qsizetype versionOffset = 46;
    // The three version parts and the build take 8 bytes from offset 46, hence 54.
    if (size < versionOffset + 8) {
        qFatal("a test image needs at least 54 bytes");
    }
    QByteArray image(size, '\0');
    char* bytes = image.data();
    for (qsizetype i = 0; i < size; ++i) {
        // Multiples of 7 alone would repeat every 256 bytes; adding i / 251 makes byte 256 a 1
        // where byte 0 is 0.
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    const std::array<quint16, 5> fields = {boardType, version[0], version[1], version[2], build};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Overwrites the pattern at offsets 44, 46, 48, 50 and 52, so it must follow the fill.
        qToLittleEndian<quint16>(fields[i], image.data() + boardTypeOffset + 2 * static_cast<qsizetype>(i));
    }
    return image;
}

void write(const QString& path, const QByteArray& bytes)
{
    // Written atomically: test programs beside each other may write the same shipped image at the same time.
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qFatal("could not write the test image %s", qPrintable(path));
    }
}

QString shippedFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/firmware");
}

} // namespace TestFirmwareImage
