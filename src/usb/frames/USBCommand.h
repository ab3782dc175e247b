#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

// The type byte of an outgoing frame.
enum class USBCommandType : quint8 {
    json = 3,   // every request but "/status"; the payload is a slice of the request text
    status = 4, // the "/status" request, without payload
};

// One outgoing frame: 0x02, index, count, type, payload length (16 bits, little-endian), payload, 0x03. A request
// travels as one line of text cut into at most 254 such frames, each sent as one output report padded with zero
// bytes to the device's report size.
class USBCommand final {
public:
    // Seven bytes of every frame are not payload.
    static constexpr qsizetype frameOverhead = 7;
    static constexpr int maximumFrameCount = 254;
    // One below what the 16-bit length field could hold.
    static constexpr qsizetype maximumPayloadLength = 65534;

    // The single frame of the "/status" request.
    static USBCommand status();

    // The request text cut into json frames that fit reports of reportSize bytes: one frame while the text fits,
    // else consecutive pieces of the report size less 7 bytes (the last one shorter). Nothing when the reports
    // cannot hold a frame with payload or the text needs more than 254 frames.
    static std::optional<std::vector<USBCommand>> jsonCommands(const QByteArray& text, qint64 reportSize);

    quint8 index() const { return m_index; }
    quint8 count() const { return m_count; }
    USBCommandType type() const { return m_type; }
    // The payload; absent for a frame without one.
    const std::optional<QByteArray>& data() const { return m_data; }

    // The frame without padding.
    QByteArray frameData() const;

    // The frame followed by zero bytes up to the report size (never cut when the frame is longer).
    QByteArray report(qint64 reportSize) const;

private:
    USBCommand(quint8 index, quint8 count, USBCommandType type, std::optional<QByteArray> data);

    quint8 m_index;
    quint8 m_count;
    USBCommandType m_type;
    std::optional<QByteArray> m_data;
};
