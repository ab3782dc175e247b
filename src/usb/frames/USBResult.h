#pragma once

#include "usb/frames/USBDeviceConnectionError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <variant>

// The type byte of an incoming frame: a reply carrying an HTTP-like status, or an unsolicited report of the light.
enum class USBResultType : quint8 {
    success = 0,
    accepted = 1,
    badRequest = 2,
    forbidden = 3,
    notFound = 4,
    requestTimeout = 5,
    internalServerError = 6,
    undefinedError = 7,
    notification = 8,
};

// The type byte's case, or nothing for 9 and above.
std::optional<USBResultType> usbResultTypeFromRawValue(quint8 raw);

// The status a reply of this type stands for (200 to 505); nothing for a notification.
std::optional<int> statusCode(USBResultType type);

// The phrase the error log prints for an error reply ("Forbidden" for 403); empty for the other types.
QString statusPhrase(USBResultType type);

class USBResult;
using ParsedUSBResult = std::variant<USBResult, USBDeviceConnectionError>;

// One incoming frame, read from one input report:
//   0x02, index, count, type, payload length L (16 bits, little-endian), L payload bytes, 0x03, zero padding.
// Whether index and count fit together is for the reassembly to judge, not the parser.
class USBResult final {
public:
    // The frame in the report, or the error of its first failed check; never a partial record.
    static ParsedUSBResult parse(QByteArrayView report);

    quint8 index() const { return m_index; }
    quint8 count() const { return m_count; }
    USBResultType type() const { return m_type; }
    // The payload; absent when L is 0.
    const std::optional<QByteArray>& data() const { return m_data; }

    // Whether this frame is the last of its message.
    bool isLast() const { return m_count > 0 && m_index == m_count - 1; }

private:
    USBResult(quint8 index, quint8 count, USBResultType type, std::optional<QByteArray> data);

    quint8 m_index;
    quint8 m_count;
    USBResultType m_type;
    std::optional<QByteArray> m_data;
};
