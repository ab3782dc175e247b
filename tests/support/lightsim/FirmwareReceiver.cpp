/*
 * Takes a firmware image in three steps and refuses them out of order. prepare() sizes a zeroed
 * buffer, receive() copies pieces into it and notes their ranges, and execute() checks those
 * ranges for gaps before it reads the version out of the bytes. A refused step leaves the state as
 * it was, so the sender can try it again.
 */
#include "tests/support/lightsim/FirmwareReceiver.h"

#include <QtEndian>

#include <algorithm>

std::optional<QString> FirmwareReceiver::prepare(const Json& body)
{
    const std::optional<qint64> size = JsonCoding::integer(body, "size");
    if (!body.is_object() || body.size() != 1 || !size || !body.at("size").is_number_integer()) {
        return QStringLiteral("the prepare body is not {\"size\":<integer>}");
    }
    if (*size <= 0 || *size > maximumImageSize) {
        return QStringLiteral("image size %1 out of range").arg(*size);
    }
    // A new prepare starts over, as after an update that was abandoned halfway.
    m_prepared = true;
    m_image = QByteArray(static_cast<qsizetype>(*size), '\0');
    m_pieces.clear();
    return std::nullopt;
}

std::optional<QString> FirmwareReceiver::receive(const QString& offsetText, const QByteArray& bytes)
{
    if (!m_prepared) {
        return QStringLiteral("data before prepare");
    }
    // toLongLong() alone would also take a sign or surrounding spaces, so this test is what keeps
    // the offset from being negative. Empty text passes here but fails the conversion, as does a
    // number beyond 64 bits.
    const bool digitsOnly =
        std::all_of(offsetText.cbegin(), offsetText.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool valid = false;
    const qlonglong offset = offsetText.toLongLong(&valid);
    if (!digitsOnly || !valid) {
        return QStringLiteral("malformed offset \"%1\"").arg(offsetText);
    }
    // Subtracting avoids the overflow that adding to a huge offset could cause. With a 100-byte
    // image, a 40-byte piece fits up to offset 60; a piece larger than the image makes the right
    // side negative, so no offset fits.
    if (bytes.isEmpty() || offset > m_image.size() - bytes.size()) {
        return QStringLiteral("piece of %1 bytes at %2 does not fit the image").arg(bytes.size()).arg(offset);
    }
    std::copy(bytes.cbegin(), bytes.cend(), m_image.begin() + offset);
    m_pieces.append({static_cast<qsizetype>(offset), bytes.size()});
    return std::nullopt;
}

FirmwareReceiver::Execution FirmwareReceiver::execute()
{
    if (!m_prepared) {
        return {std::nullopt, QStringLiteral("execute before prepare")};
    }
    if (!isComplete()) {
        return {std::nullopt, QStringLiteral("the image is incomplete")};
    }
    const std::optional<Version> version = versionOf(m_image);
    if (!version) {
        return {std::nullopt, QStringLiteral("the image is too short to carry a version")};
    }
    m_prepared = false;
    return {version, {}};
}

std::optional<FirmwareReceiver::Version> FirmwareReceiver::versionOf(const QByteArray& image)
{
    // Four 16-bit numbers from byte 46 on need an image of at least 54 bytes.
    if (image.size() < versionOffset + 8) {
        return std::nullopt;
    }
    const auto part = [&image](qsizetype index) {
        return qFromLittleEndian<quint16>(image.constData() + versionOffset + 2 * index);
    };
    return Version{QStringLiteral("%1.%2.%3").arg(part(0)).arg(part(1)).arg(part(2)), part(3)};
}

bool FirmwareReceiver::isComplete() const
{
    // Sorts a copy, because pieces() shows the arrival order.
    QList<Piece> sorted = m_pieces;
    std::sort(sorted.begin(), sorted.end(), [](const Piece& a, const Piece& b) { return a.offset < b.offset; });
    qsizetype covered = 0;
    for (const Piece& piece : sorted) {
        // Pieces may repeat or overlap: (0, 40), (0, 40), (40, 60) cover 40, 40, then 100 bytes. A
        // piece starting at 50 when only 40 are covered reveals a gap.
        if (piece.offset > covered) {
            return false;
        }
        covered = std::max(covered, piece.offset + piece.size);
    }
    return covered == m_image.size();
}
