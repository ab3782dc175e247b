/*
 * Turns a request into the framed bytes sent to the light. jsonCommands() cuts the text into
 * numbered pieces and status() makes the single frame without payload; both only fill in fields.
 * The bytes are built when report() or frameData() is called, and both go through appendFrame(),
 * so the frame layout is written in one place.
 */
#include "usb/frames/USBCommand.h"

#include <algorithm>

namespace {

constexpr char startByte = 0x02;
constexpr char endByte = 0x03;

void appendFrame(QByteArray& out, quint8 index, quint8 count, USBCommandType type, const QByteArray& payload)
{
    // Lossless for what jsonCommands() makes, whose pieces stay within 16 bits. A payload of 300
    // bytes is written as 0x2C, 0x01.
    const auto length = static_cast<quint16>(payload.size());
    out.append(startByte);
    out.append(static_cast<char>(index));
    out.append(static_cast<char>(count));
    out.append(static_cast<char>(type));
    out.append(static_cast<char>(length & 0xFF));
    out.append(static_cast<char>(length >> 8));
    out.append(payload);
    out.append(endByte);
}

} // namespace

USBCommand::USBCommand(quint8 index, quint8 count, USBCommandType type, std::optional<QByteArray> data)
    : m_index(index), m_count(count), m_type(type), m_data(std::move(data))
{
}

USBCommand USBCommand::status()
{
    return {0, 1, USBCommandType::status, std::nullopt};
}

std::optional<std::vector<USBCommand>> USBCommand::jsonCommands(const QByteArray& text, qint64 reportSize)
{
    if (reportSize <= frameOverhead) {
        return std::nullopt;
    }
    // Capping the piece at the length field's limit keeps a device that claims huge reports from overflowing it.
    const qsizetype pieceSize = std::min<qint64>(reportSize - frameOverhead, maximumPayloadLength);
    // Rounds up: 64-byte reports leave pieces of 57 bytes, so 100 bytes of text need (100 + 56) /
    // 57 = 2 frames. The lower bound of 1 makes empty text travel as one frame of length 0.
    const qsizetype frameCount = std::max<qsizetype>(1, (text.size() + pieceSize - 1) / pieceSize);
    if (frameCount > maximumFrameCount) {
        return std::nullopt;
    }
    std::vector<USBCommand> commands;
    commands.reserve(static_cast<std::size_t>(frameCount));
    for (qsizetype i = 0; i < frameCount; ++i) {
        commands.push_back(USBCommand(static_cast<quint8>(i), static_cast<quint8>(frameCount), USBCommandType::json,
                                      text.mid(i * pieceSize, pieceSize)));
    }
    return commands;
}

QByteArray USBCommand::frameData() const
{
    // No frame is shorter than 0 bytes, so report() adds no padding.
    return report(0);
}

QByteArray USBCommand::report(qint64 reportSize) const
{
    const QByteArray payload = m_data.value_or(QByteArray());
    QByteArray out;
    out.reserve(std::max<qint64>(reportSize, payload.size() + frameOverhead));
    appendFrame(out, m_index, m_count, m_type, payload);
    if (out.size() < reportSize) {
        out.append(reportSize - out.size(), '\0');
    }
    return out;
}
