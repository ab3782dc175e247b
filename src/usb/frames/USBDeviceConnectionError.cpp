/*
 * Builds the transport's error values and translates them for the layers above. Each factory
 * stores a case with at most one number or one message. The description, the user info and the
 * transport error are derived from these on demand, so the text follows the translation in effect
 * at the time of the call.
 */
#include "usb/frames/USBDeviceConnectionError.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// The English text is the translation key; the translators keep the printf-style placeholder.
QString translated(const char* text)
{
    return QCoreApplication::translate("USBDeviceConnectionError", text);
}

QString filled(const char* text, QLatin1String placeholder, const QString& value)
{
    // The value goes in after the lookup, because the key must be the unchanged English text. A
    // translation that loses the placeholder also loses the value.
    return translated(text).replace(placeholder, value);
}

} // namespace

// What the number means depends on the code: a byte position, a type byte or a system error
// number. Cases without a number store 0, which keeps the defaulted comparison meaningful.
USBDeviceConnectionError::USBDeviceConnectionError(Code code, qint64 value, QString message)
    : m_code(code), m_value(value), m_message(std::move(message))
{
}

USBDeviceConnectionError USBDeviceConnectionError::timeout()
{
    return {Code::timeout, 0, {}};
}

USBDeviceConnectionError USBDeviceConnectionError::messageTooShort()
{
    return {Code::messageTooShort, 0, {}};
}

USBDeviceConnectionError USBDeviceConnectionError::format(qint64 index)
{
    return {Code::format, index, {}};
}

USBDeviceConnectionError USBDeviceConnectionError::usb(quint8 status)
{
    return {Code::usb, status, {}};
}

USBDeviceConnectionError USBDeviceConnectionError::ioKit(qint32 code)
{
    return {Code::ioKit, code, {}};
}

USBDeviceConnectionError USBDeviceConnectionError::reportFormat(const QString& message)
{
    return {Code::reportFormat, 0, message};
}

QString USBDeviceConnectionError::domain()
{
    return QStringLiteral("com.trandel.ld.usb");
}

QString USBDeviceConnectionError::localizedDescription() const
{
    switch (m_code) {
    case Code::timeout:
        return translated("Timeout while waiting for last USB request.");
    case Code::messageTooShort:
        return translated("USB message too short.");
    case Code::format:
        return filled("USB error at byte index %d.", QLatin1String("%d"), QString::number(m_value));
    case Code::usb:
        // The number is printed in hexadecimal, so type byte 16 reads "0x10".
        return filled("USB error 0x%x.", QLatin1String("%x"), QString::number(m_value, 16));
    case Code::ioKit:
        return filled("USB IOKit error %@.", QLatin1String("%@"), ioReturnName(static_cast<qint32>(m_value)));
    case Code::reportFormat:
        return filled("USB report format error: %@.", QLatin1String("%@"), m_message);
    }
    qFatal("unknown USB error code");
}

QVariantMap USBDeviceConnectionError::userInfo() const
{
    switch (m_code) {
    case Code::format:
        return {{QStringLiteral("index"), m_value}};
    case Code::usb:
        return {{QStringLiteral("stat"), static_cast<uint>(m_value)}};
    case Code::ioKit:
        return {{QStringLiteral("error"), static_cast<qint32>(m_value)}};
    case Code::timeout:
    case Code::messageTooShort:
    case Code::reportFormat:
        break;
    }
    // These cases have no number to pass on; the message of a report format error reaches the
    // caller only inside the description.
    return {};
}

TransportError USBDeviceConnectionError::transportError() const
{
    // The enumerator's number becomes the public error code, so renumbering Code changes what the
    // request layer sees.
    return {domain(), static_cast<qint64>(m_code), localizedDescription(), userInfo()};
}

QString ioReturnName(qint32 code)
{
    // strerror() invents "Unknown error N" for numbers the system does not know; only a number with a symbolic
    // name has a text of its own.
    if (code > 0 && strerrorname_np(code) != nullptr) {
        return QString::fromLocal8Bit(strerrordesc_np(code));
    }
    // Zero and negative codes end here too. The unsigned cast prints a negative code as its 32-bit
    // pattern, so -1 becomes 0xffffffff.
    return QStringLiteral("IOKit error 0x%1").arg(QString::number(static_cast<quint32>(code), 16));
}
