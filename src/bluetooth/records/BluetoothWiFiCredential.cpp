/*
 * Packs a chosen network and its password into the bytes written to a light, and destroys the
 * password text afterwards. record() checks both texts and lays out the fields. payload() builds
 * on it, adding the leading length byte and enforcing the total limit. Neither changes the
 * credential, so both can be called again until wipe() runs, after which they return Error::wiped.
 */
#include "bluetooth/records/BluetoothWiFiCredential.h"

#include "bluetooth/records/Crc16.h"
#include "bluetooth/records/LittleEndianFields.h"
#include "foundation/logging/Logger.h"

#include <utility>

namespace {

// Four 16-bit values make up the 8 bytes: security type, SSID length, password length and CRC.
constexpr qsizetype recordOverhead = 8; // three length fields and the CRC

} // namespace

BluetoothWiFiCredential::BluetoothWiFiCredential(BluetoothWiFiInfo network, std::optional<QString> password)
    : m_network(std::move(network)), m_password(std::move(password))
{
}

// Moving the optional alone would leave the source engaged with a moved-from QString. The exchange
// empties it, so hasPassword() is false there.
BluetoothWiFiCredential::BluetoothWiFiCredential(BluetoothWiFiCredential&& other) noexcept
    : m_network(std::move(other.m_network)), m_password(std::exchange(other.m_password, std::nullopt)),
      m_wiped(other.m_wiped)
{
}

BluetoothWiFiCredential& BluetoothWiFiCredential::operator=(BluetoothWiFiCredential&& other) noexcept
{
    // Without this test, a self-assignment would wipe the very password it should keep.
    if (this != &other) {
        // Wiping first: assigning over the old password would free its characters as they are.
        wipe();
        m_network = std::move(other.m_network);
        m_password = std::exchange(other.m_password, std::nullopt);
        // Must follow wipe(), which has just set the flag to true.
        m_wiped = other.m_wiped;
    }
    return *this;
}

BluetoothWiFiCredential::~BluetoothWiFiCredential()
{
    wipe();
}

BluetoothWiFiCredential::Result BluetoothWiFiCredential::record() const
{
    // A wiped credential and an open network both lack m_password; only this flag tells them
    // apart.
    if (m_wiped) {
        return Error::wiped;
    }
    const QString& ssidText = m_network.ssid();
    // toUtf8() would replace an unpaired surrogate, and the light would get a different name.
    if (!ssidText.isValidUtf16()) {
        return Error::ssidNotEncodable;
    }
    const QStringView password = m_password ? QStringView(*m_password) : QStringView();
    if (!password.isValidUtf16()) {
        return Error::passwordNotEncodable;
    }
    const QByteArray ssid = ssidText.toUtf8();
    // The limit counts UTF-8 bytes, not characters, and keeps the 16-bit casts below lossless.
    if (ssid.size() > maximumFieldLength) {
        return Error::ssidTooLong;
    }
    SecretBytes passwordBytes = SecretBytes::utf8(password);
    if (passwordBytes.size() > maximumFieldLength) {
        return Error::passwordTooLong;
    }
    SecretBytes record(recordOverhead + ssid.size() + passwordBytes.size());
    appendLittleEndian(record, static_cast<quint16>(m_network.securityType()));
    appendLittleEndian(record, static_cast<quint16>(ssid.size()));
    appendLittleEndian(record, static_cast<quint16>(passwordBytes.size()));
    record.append(ssid);
    record.append(passwordBytes.view());
    // The CRC is computed before its own two bytes are appended, so it covers exactly the fields
    // above.
    appendLittleEndian(record, setupCrc16(record.view()));
    return record;
}

BluetoothWiFiCredential::Result BluetoothWiFiCredential::payload() const
{
    Result built = record();
    if (const Error* error = std::get_if<Error>(&built)) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("cannot build the WiFi credential for %1: %2").arg(m_network.ssid(), errorText(*error)));
        return *error;
    }
    const SecretBytes& record = std::get<SecretBytes>(built);
    // The length counts its own byte: a 4-byte SSID and an 8-byte password give a 20-byte record
    // and length 21.
    const qsizetype length = record.size() + 1;
    if (length > maximumPayloadLength) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("cannot build the WiFi credential for %1: %2 (%3 bytes)")
                   .arg(m_network.ssid(), errorText(Error::payloadTooLong), QString::number(length)));
        return Error::payloadTooLong;
    }
    SecretBytes payload(length);
    payload.append(static_cast<char>(length));
    payload.append(record.view());
    return payload;
}

// Overwrites the characters before reset() releases them. The flag is set even without a password,
// so an open network's credential is also unusable afterwards. Repeated calls change nothing more.
void BluetoothWiFiCredential::wipe()
{
    if (m_password) {
        wipeText(*m_password);
        m_password.reset();
    }
    m_wiped = true;
}

QString BluetoothWiFiCredential::errorText(Error error)
{
    switch (error) {
    case Error::ssidNotEncodable:
        return QStringLiteral("the SSID is not valid text");
    case Error::ssidTooLong:
        return QStringLiteral("the SSID is too long");
    case Error::passwordNotEncodable:
        return QStringLiteral("the password is not valid text");
    case Error::passwordTooLong:
        return QStringLiteral("the password is too long");
    case Error::payloadTooLong:
        return QStringLiteral("the payload is over 104 bytes");
    case Error::wiped:
        return QStringLiteral("the password was already sent and wiped");
    }
    // The switch has no default, so a compiler can warn when a new Error lacks a text.
    qFatal("BluetoothWiFiCredential: unknown error");
}
