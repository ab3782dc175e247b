/*
 * Reads one input report into a typed frame and maps frame types to HTTP-like statuses and
 * phrases. parse() checks length, start byte, type and end byte in that order and returns the
 * first failure as an error value. The result owns its payload, so it does not depend on the
 * report's buffer afterwards.
 */
#include "usb/frames/USBResult.h"

#include "usb/frames/LittleEndian.h"

namespace {

constexpr char resultStartByte = 0x02;
constexpr char resultEndByte = 0x03;
constexpr qsizetype headerLength = 6;
// Deliberately 8, not 7: a report that holds nothing but a frame without payload is refused as well.
constexpr qsizetype minimumReportLength = 8;

} // namespace

std::optional<USBResultType> usbResultTypeFromRawValue(quint8 raw)
{
    // Relies on the enumerators running from 0 without gaps and on notification being the
    // greatest; a type added after it must replace it here.
    if (raw > static_cast<quint8>(USBResultType::notification)) {
        return std::nullopt;
    }
    return static_cast<USBResultType>(raw);
}

std::optional<int> statusCode(USBResultType type)
{
    switch (type) {
    case USBResultType::success:
        return 200;
    case USBResultType::accepted:
        return 202;
    case USBResultType::badRequest:
        return 400;
    case USBResultType::forbidden:
        return 403;
    case USBResultType::notFound:
        return 404;
    case USBResultType::requestTimeout:
        return 408;
    case USBResultType::internalServerError:
        return 500;
    case USBResultType::undefinedError:
        return 505;
    case USBResultType::notification:
        break;
    }
    // Having no status is what sets an unsolicited report apart from a reply.
    return std::nullopt;
}

QString statusPhrase(USBResultType type)
{
    switch (type) {
    case USBResultType::badRequest:
        return QStringLiteral("Bad Request");
    case USBResultType::forbidden:
        return QStringLiteral("Forbidden");
    case USBResultType::notFound:
        return QStringLiteral("Not Found");
    case USBResultType::requestTimeout:
        return QStringLiteral("Request Timeout");
    case USBResultType::internalServerError:
        return QStringLiteral("Internal Server Error");
    case USBResultType::undefinedError:
        return QStringLiteral("Undefined Error");
    case USBResultType::success:
    case USBResultType::accepted:
    case USBResultType::notification:
        break;
    }
    return {};
}

USBResult::USBResult(quint8 index, quint8 count, USBResultType type, std::optional<QByteArray> data)
    : m_index(index), m_count(count), m_type(type), m_data(std::move(data))
{
}

ParsedUSBResult USBResult::parse(QByteArrayView report)
{
    // Past this check the six header bytes can be read without further bounds tests.
    if (report.size() < minimumReportLength) {
        return USBDeviceConnectionError::messageTooShort();
    }
    if (report[0] != resultStartByte) {
        return USBDeviceConnectionError::format(0);
    }
    // Checked before the length, so a frame with both an unknown type and a bad length is reported
    // as a type error.
    const std::optional<USBResultType> type = usbResultTypeFromRawValue(static_cast<quint8>(report[3]));
    if (!type) {
        return USBDeviceConnectionError::usb(static_cast<quint8>(report[3]));
    }
    const qsizetype length = uint16LittleEndian(report.sliced(4, 2));
    const qsizetype end = headerLength + length;
    // The bound must come first, as it keeps the read of the end byte inside the report. In a
    // 64-byte report a length of 57 puts the end byte at 63, the last position, while 58 gives 64
    // and is refused.
    if (end >= report.size() || report[end] != resultEndByte) {
        // The position given is the whole report's length, not the end position.
        return USBDeviceConnectionError::format(report.size());
    }
    std::optional<QByteArray> data;
    if (length > 0) {
        // Copies the bytes, since the view does not own them.
        data = report.sliced(headerLength, length).toByteArray();
    }
    return USBResult(static_cast<quint8>(report[1]), static_cast<quint8>(report[2]), *type, std::move(data));
}
