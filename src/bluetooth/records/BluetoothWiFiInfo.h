#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// One Wi-Fi network as a light reported it during its scan, with the list operations the set-up window uses to offer
// one entry per network name.
//
// Record on the wire (little-endian): MAC address (6), channel (2), RSSI (2, signed), band (2), security type (2),
// SSID length n (2, signed), SSID (n, UTF-8), CRC-16 of everything before it (2). A light's record is checked field
// by field; a malformed one is rejected with a logged reason.
class BluetoothWiFiInfo final {
public:
    enum class BandType : quint16 {
        twoDotFourGHz = 0,
        fiveGHz = 1,
    };

    enum class SecurityType : quint16 {
        open = 0,
        wepPsk = 1,
        wepShared = 2,
        wpaTkipPsk = 100,
        wpaAesPsk = 101,
        wpa2AesPsk = 200,
        wpa2TkipPsk = 201,
        wpa2MixedPsk = 202,
        wpaWpa2Mixed = 203,
        wpa2AesCmac = 204,
        wpa2Enterprise = 205,
        wpaWpa2Enterprise = 206,
        wpaWpa2TkipPsk = 207,
        wpaWpa2AesPsk = 208,
        wpaWpa2MixedPsk = 209,
        wpa2TkipEnterprise = 210,
        wpa2AesEnterprise = 211,
        wpa2MixedEnterprise = 212,
        wpa3AesPsk = 300,
        wpsOpen = 500,
        wpsSecure = 501,
        unkown = 0xFFFF,
    };

    using MacAddress = std::array<quint8, 6>;

    // A record with an empty SSID (18 bytes) is already too short.
    static constexpr qsizetype minimumRecordLength = 19;

    static std::optional<BandType> bandType(quint16 rawValue);
    static std::optional<SecurityType> securityType(quint16 rawValue);
    // The case name, as in identifier() and description().
    static QString name(SecurityType type);
    // "2.4G", "5G", or the localised "Unknown" for any other band value.
    static QString bandText(quint16 band);

    // The network of one record, or nothing (and a logged reason) when the record is malformed or fails its CRC.
    static std::optional<BluetoothWiFiInfo> fromRecord(QByteArrayView record);

    BluetoothWiFiInfo(const MacAddress& macAddress, quint16 channel, qint16 rssi, quint16 band,
                      SecurityType securityType, QString ssid, quint16 crc16);

    const MacAddress& macAddress() const { return m_macAddress; }
    quint16 channel() const { return m_channel; }
    qint16 rssi() const { return m_rssi; }
    // The raw band value as received; not necessarily a BandType.
    quint16 band() const { return m_band; }
    SecurityType securityType() const { return m_securityType; }
    const QString& ssid() const { return m_ssid; }
    // The CRC the record carried.
    quint16 crc16() const { return m_crc16; }

    // "<SSID>-<security case name>-<MAC address>": the network's identity in the set-up window's lists.
    QString identifier() const;
    // "<SSID>-<security case name>-<band text>-<MAC address>": for log lines.
    QString description() const;
    // The record as a light writes it, with a freshly computed CRC. Nothing when the SSID is not valid UTF-16 or its
    // UTF-8 bytes do not fit the signed 16-bit length field.
    std::optional<QByteArray> record() const;

    // The same access point: equal MAC addresses and SSIDs; the other fields may differ between two reports.
    friend bool operator==(const BluetoothWiFiInfo& a, const BluetoothWiFiInfo& b);

    // Only the first network of each SSID (exact text), in list order.
    static std::vector<BluetoothWiFiInfo> removingDuplicateSSIDs(const std::vector<BluetoothWiFiInfo>& networks);
    // Every network of `networks` and those of `other` whose SSID `networks` lacks, in network order: by SSID
    // without regard to case (SSIDs differing only in case are not ordered against each other), then the same SSID
    // by band value.
    static std::vector<BluetoothWiFiInfo> mergeDistinctSSIDs(const std::vector<BluetoothWiFiInfo>& networks,
                                                             const std::vector<BluetoothWiFiInfo>& other);
    // One entry per SSID among the 2.4 and 5 GHz networks, the preferred band's entry winning, in network order;
    // networks of any other band are dropped.
    static std::vector<BluetoothWiFiInfo> filterPreferringBandType(const std::vector<BluetoothWiFiInfo>& networks,
                                                                   BandType preferred);

private:
    QString macAddressText() const;

    MacAddress m_macAddress;
    quint16 m_channel;
    qint16 m_rssi;
    quint16 m_band;
    SecurityType m_securityType;
    QString m_ssid;
    quint16 m_crc16;
};
