#pragma once

#include "bluetooth/records/BluetoothWiFiInfo.h"
#include "bluetooth/records/SecretBytes.h"

#include <QString>

#include <optional>
#include <variant>

// The network the user chose and its password, held until the light has them. The payload written to the light is
// a length byte (the payload's own length) followed by the credential record, little-endian: security type (2),
// SSID length s (2), password length p (2), SSID (s), password (p), CRC-16 of all before it (2).
//
// The password is a secret: it never reaches a log line, the payload carrying it comes as SecretBytes, and wipe()
// (also run on destruction) overwrites the held copy once the light has it.
class BluetoothWiFiCredential final {
public:
    // The light takes at most 104 bytes: a 32-byte SSID with a password of up to 63 bytes.
    static constexpr qsizetype maximumPayloadLength = 104;
    // Each field's length must stay below what its 16-bit length field could hold.
    static constexpr qsizetype maximumFieldLength = 65534;

    enum class Error {
        ssidNotEncodable,     // not valid UTF-16, so no faithful UTF-8
        ssidTooLong,          // over 65,534 UTF-8 bytes
        passwordNotEncodable, // not valid UTF-16, so no faithful UTF-8
        passwordTooLong,      // over 65,534 UTF-8 bytes
        payloadTooLong,       // the whole payload over 104 bytes
        wiped,                // the password is gone: the light had it already
    };
    using Result = std::variant<SecretBytes, Error>;

    // An absent password (an open network) is sent as zero bytes.
    BluetoothWiFiCredential(BluetoothWiFiInfo network, std::optional<QString> password);
    BluetoothWiFiCredential(BluetoothWiFiCredential&& other) noexcept;
    BluetoothWiFiCredential& operator=(BluetoothWiFiCredential&& other) noexcept;
    BluetoothWiFiCredential(const BluetoothWiFiCredential&) = delete;
    BluetoothWiFiCredential& operator=(const BluetoothWiFiCredential&) = delete;
    ~BluetoothWiFiCredential();

    const BluetoothWiFiInfo& network() const { return m_network; }
    bool hasPassword() const { return m_password.has_value(); }

    // The credential record without the length byte, or why it cannot be built.
    Result record() const;
    // The length byte and the record, or why it cannot be built (logged without the password).
    Result payload() const;

    // Overwrites the password. A wiped credential builds no payload any more, so it cannot reach the light again
    // without its password.
    void wipe();
    bool isWiped() const { return m_wiped; }

    // A short English reason for log lines.
    static QString errorText(Error error);

private:
    BluetoothWiFiInfo m_network;
    std::optional<QString> m_password;
    bool m_wiped = false;
};
