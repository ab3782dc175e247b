#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// Firmware images for tests: any length, a byte pattern that tells the pieces apart, and a header (the board type at
// byte 44, the version at byte 46) laid out as the lights' images carry it.
namespace TestFirmwareImage {

// An image of `size` bytes (at least 54) for the board with the three version parts and the build.
QByteArray make(qsizetype size, std::array<quint16, 3> version, quint16 build, quint16 boardType = 0);

// Writes the bytes to the path, creating its folder; stops the test program when that fails.
void write(const QString& path, const QByteArray& bytes);

// The folder beside the test program where the program looks for its shipped images.
QString shippedFolder();

} // namespace TestFirmwareImage
