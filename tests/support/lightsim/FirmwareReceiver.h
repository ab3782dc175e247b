#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "foundation/json/JsonCoding.h"

#include <optional>

// The firmware side of a simulated light: a prepare announces the image size, data pieces arrive with their byte
// offsets (a piece may be sent again after a failed reply), and an execute installs the image once every byte has
// arrived. The image carries its version at byte 46: three version parts and a build number, each an unsigned
// 16-bit little-endian number.
class FirmwareReceiver final {
public:
    static constexpr qsizetype maximumImageSize = 16 * 1024 * 1024;
    static constexpr qsizetype versionOffset = 46;

    struct Piece final {
        qsizetype offset = 0;
        qsizetype size = 0;
    };

    struct Version final {
        QString text; // "1.0.12"
        int buildNumber = 0;
    };

    struct Execution final {
        std::optional<Version> version; // the image's version when it was installed
        QString rejection;              // why not, otherwise
    };

    // Each answers the reason for refusing the step, or nothing when the light took it.
    std::optional<QString> prepare(const Json& body);
    std::optional<QString> receive(const QString& offsetText, const QByteArray& bytes);
    Execution execute();

    // The pieces of the current (or last executed) update in arrival order, and the image they make up.
    const QList<Piece>& pieces() const { return m_pieces; }
    const QByteArray& image() const { return m_image; }

    static std::optional<Version> versionOf(const QByteArray& image);

private:
    bool isComplete() const;

    bool m_prepared = false;
    QByteArray m_image;
    QList<Piece> m_pieces;
};
