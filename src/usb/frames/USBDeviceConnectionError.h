#pragma once

#include "foundation/requests/TransportError.h"

#include <QString>
#include <QVariantMap>

// The one error of the USB transport: a reply that never came, a frame that does not parse, a failed report write
// or an unsolicited report that cannot be read. Reported to the request layer as domain "com.trandel.ld.usb" with
// the case's code, an English description (translated where a translation exists) and, for some cases, a value
// under its own user-info key.
class USBDeviceConnectionError final {
public:
    enum class Code { timeout = 0, messageTooShort = 1, format = 2, usb = 3, ioKit = 4, reportFormat = 5 };

    static USBDeviceConnectionError timeout();
    static USBDeviceConnectionError messageTooShort();
    // The byte position at which the frame stopped making sense.
    static USBDeviceConnectionError format(qint64 index);
    // A type byte that names no frame type.
    static USBDeviceConnectionError usb(quint8 status);
    // A report that could not be written: the system's error number.
    static USBDeviceConnectionError ioKit(qint32 code);
    static USBDeviceConnectionError reportFormat(const QString& message);

    static QString domain();

    Code code() const { return m_code; }
    QString localizedDescription() const;
    // The keys besides the description: "index", "stat" (four letters) or "error".
    QVariantMap userInfo() const;
    TransportError transportError() const;

    bool operator==(const USBDeviceConnectionError& other) const = default;

private:
    USBDeviceConnectionError(Code code, qint64 value, QString message);

    Code m_code;
    qint64 m_value;
    QString m_message;
};

// A readable name of an error number: the system's text for it, or "IOKit error 0x<hex>" when the system has none.
QString ioReturnName(qint32 code);
