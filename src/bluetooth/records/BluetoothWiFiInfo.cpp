/*
 * Converts between a light's scan records and network objects, and reduces lists of networks to
 * one entry per SSID. fromRecord() builds an object only after the length, security type, text and
 * CRC checks pass; record() writes the same layout back. filterPreferringBandType() splits a list
 * by band, removes duplicates in each half and merges the halves, which also sorts them. Duplicate
 * removal and merging compare SSIDs exactly, sorting ignores case first, and operator== also needs
 * equal MAC addresses.
 */
#include "bluetooth/records/BluetoothWiFiInfo.h"

#include "bluetooth/records/CaseNames.h"
#include "bluetooth/records/Crc16.h"
#include "bluetooth/records/LittleEndianFields.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/Utf8Text.h"

#include <QCoreApplication>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

using SecurityType = BluetoothWiFiInfo::SecurityType;

// A new SecurityType needs an entry here and a larger size. Without the entry, fromRecord()
// rejects its records and name() ends in qFatal(). The strings are part of identifier(), so
// changing one changes the identity of such networks.
constexpr CaseNames<SecurityType, 22> securityNames{{{
    {SecurityType::open, "open"},
    {SecurityType::wepPsk, "wepPsk"},
    {SecurityType::wepShared, "wepShared"},
    {SecurityType::wpaTkipPsk, "wpaTkipPsk"},
    {SecurityType::wpaAesPsk, "wpaAesPsk"},
    {SecurityType::wpa2AesPsk, "wpa2AesPsk"},
    {SecurityType::wpa2TkipPsk, "wpa2TkipPsk"},
    {SecurityType::wpa2MixedPsk, "wpa2MixedPsk"},
    {SecurityType::wpaWpa2Mixed, "wpaWpa2Mixed"},
    {SecurityType::wpa2AesCmac, "wpa2AesCmac"},
    {SecurityType::wpa2Enterprise, "wpa2Enterprise"},
    {SecurityType::wpaWpa2Enterprise, "wpaWpa2Enterprise"},
    {SecurityType::wpaWpa2TkipPsk, "wpaWpa2TkipPsk"},
    {SecurityType::wpaWpa2AesPsk, "wpaWpa2AesPsk"},
    {SecurityType::wpaWpa2MixedPsk, "wpaWpa2MixedPsk"},
    {SecurityType::wpa2TkipEnterprise, "wpa2TkipEnterprise"},
    {SecurityType::wpa2AesEnterprise, "wpa2AesEnterprise"},
    {SecurityType::wpa2MixedEnterprise, "wpa2MixedEnterprise"},
    {SecurityType::wpa3AesPsk, "wpa3AesPsk"},
    {SecurityType::wpsOpen, "wpsOpen"},
    {SecurityType::wpsSecure, "wpsSecure"},
    {SecurityType::unkown, "unkown"},
}}};

// The MAC address takes 6 bytes and five 16-bit fields follow: 6 + 5 * 2 = 16.
constexpr qsizetype ssidOffset = 16;
// Everything of a record but the SSID.
constexpr qsizetype fixedLength = ssidOffset + 2;

// Does no bounds check: the caller must have made sure that offset + 2 bytes exist. The offset
// need not be aligned.
quint16 uint16At(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<quint16>(bytes.data() + offset);
}

// Gives 0 for "Home" and "HOME", which therefore fall into one run in sortInNetworkOrder().
int compareSsids(const BluetoothWiFiInfo& a, const BluetoothWiFiInfo& b)
{
    return QString::compare(a.ssid(), b.ssid(), Qt::CaseInsensitive);
}

// Sorts by SSID without regard to case and then, among networks with the very same SSID, by band value. SSIDs that
// differ only in case are not ordered against each other (any order would be arbitrary): each keeps the places its
// networks hold after the first sort, and only its own networks are ordered by band within those places.
void sortInNetworkOrder(std::vector<BluetoothWiFiInfo>& networks)
{
    // Stability matters: names that differ only in case keep their input order, and the places
    // filled below derive from it.
    std::stable_sort(networks.begin(), networks.end(),
                     [](const BluetoothWiFiInfo& a, const BluetoothWiFiInfo& b) { return compareSsids(a, b) < 0; });
    // After the sort, names equal without regard to case are adjacent, so each run is one
    // contiguous range.
    for (auto run = networks.begin(); run != networks.end();) {
        const auto runEnd = std::find_if(
            run, networks.end(), [&](const BluetoothWiFiInfo& other) { return compareSsids(*run, other) != 0; });
        // For a run of Home (band 1), HOME (band 0), Home (band 0), "Home" holds places 0 and 2.
        // They are refilled by band, giving Home (0), HOME (0), Home (1), and HOME stays in the
        // middle.
        for (auto first = run; first != runEnd; ++first) {
            const auto sameSsid = [&](const BluetoothWiFiInfo& other) { return other.ssid() == first->ssid(); };
            if (std::any_of(run, first, sameSsid)) {
                continue; // placed with its first network
            }
            // The places this exact SSID holds in the run, filled again with its networks by band.
            std::vector<std::size_t> places;
            for (auto candidate = first; candidate != runEnd; ++candidate) {
                if (sameSsid(*candidate)) {
                    places.push_back(static_cast<std::size_t>(candidate - networks.begin()));
                }
            }
            // Copied out first, because writing straight into the places would overwrite networks
            // still to be moved.
            std::vector<BluetoothWiFiInfo> same;
            for (const std::size_t place : places) {
                same.push_back(networks[place]);
            }
            std::stable_sort(same.begin(), same.end(), [](const BluetoothWiFiInfo& a, const BluetoothWiFiInfo& b) {
                return a.band() < b.band();
            });
            // Each place receives a network with the same SSID as before and the vector does not
            // change size, so the iterators and the any_of test above stay valid.
            for (std::size_t i = 0; i < places.size(); ++i) {
                networks[places[i]] = same[i];
            }
        }
        run = runEnd;
    }
}

} // namespace

// An unknown value gives nothing instead of a cast to a BandType that has no such case;
// filterPreferringBandType() drops networks on that result.
std::optional<BluetoothWiFiInfo::BandType> BluetoothWiFiInfo::bandType(quint16 rawValue)
{
    switch (rawValue) {
    case static_cast<quint16>(BandType::twoDotFourGHz):
        return BandType::twoDotFourGHz;
    case static_cast<quint16>(BandType::fiveGHz):
        return BandType::fiveGHz;
    default:
        return std::nullopt;
    }
}

std::optional<BluetoothWiFiInfo::SecurityType> BluetoothWiFiInfo::securityType(quint16 rawValue)
{
    return securityNames.value(rawValue);
}

QString BluetoothWiFiInfo::name(SecurityType type)
{
    return securityNames.name(type);
}

// Only the fallback is translated, so description() can vary with the application language.
// identifier() leaves the band out and does not.
QString BluetoothWiFiInfo::bandText(quint16 band)
{
    switch (band) {
    case static_cast<quint16>(BandType::twoDotFourGHz):
        return QStringLiteral("2.4G");
    case static_cast<quint16>(BandType::fiveGHz):
        return QStringLiteral("5G");
    default:
        return QCoreApplication::translate("BluetoothWiFiInfo", "Unknown");
    }
}

std::optional<BluetoothWiFiInfo> BluetoothWiFiInfo::fromRecord(QByteArrayView record)
{
    // With at least 19 bytes, the fixed fields, which end at byte 15, can be read without further
    // length checks.
    if (record.size() < minimumRecordLength) {
        LD_LOG(Error, Bluetooth, QStringLiteral("could not parse combined part, too short (%1)").arg(record.size()));
        return std::nullopt;
    }
    MacAddress macAddress{};
    std::copy_n(record.begin(), macAddress.size(), macAddress.begin());
    const quint16 channel = uint16At(record, 6);
    // The cast restores the sign: 0xFFC4 becomes -60.
    const auto rssi = static_cast<qint16>(uint16At(record, 8));
    const quint16 band = uint16At(record, 10);
    const quint16 securityRaw = uint16At(record, 12);
    const std::optional<SecurityType> security = securityType(securityRaw);
    if (!security) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("could not parse security type in combined part from %1").arg(securityRaw));
        return std::nullopt;
    }
    // The length field is signed on the wire; a negative length is as short as any.
    const auto ssidLength = static_cast<qint16>(uint16At(record, 14));
    // A 4-byte SSID needs 4 + 18 = 22 bytes. A length field of 0xFFFF reads as -1 and is rejected
    // before it can be used as a slice length.
    if (ssidLength < 0 || record.size() < qsizetype{ssidLength} + fixedLength) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("could not parse combined part, too short for ssid of lenth %1 (%2)")
                   .arg(ssidLength)
                   .arg(record.size()));
        return std::nullopt;
    }
    const std::optional<QString> ssid = utf8Text(record.sliced(ssidOffset, ssidLength).toByteArray());
    if (!ssid) {
        LD_LOG(Error, Bluetooth, QStringLiteral("could not parse ssid string from bytes"));
        return std::nullopt;
    }
    // The CRC covers everything but the record's last two bytes; for a record of exactly n + 18 bytes those are the
    // CRC field itself.
    const quint16 received = uint16At(record, ssidOffset + ssidLength);
    // The SSID is already decoded at this point, though not yet confirmed by the CRC, so the
    // mismatch message can name the network.
    const quint16 computed = setupCrc16(record.first(record.size() - 2));
    if (received != computed) {
        LD_LOG(Error, Bluetooth,
               QStringLiteral("crc16 not valid for WiFi info %1 (from device: 0x%2, computed: 0x%3)")
                   .arg(*ssid, QString::number(received, 16).toUpper(), QString::number(computed, 16).toUpper()));
        return std::nullopt;
    }
    return BluetoothWiFiInfo(macAddress, channel, rssi, band, *security, *ssid, received);
}

// Takes the values as given, without checks. The CRC is only stored for crc16(); record() computes
// its own.
BluetoothWiFiInfo::BluetoothWiFiInfo(const MacAddress& macAddress, quint16 channel, qint16 rssi, quint16 band,
                                     SecurityType securityType, QString ssid, quint16 crc16)
    : m_macAddress(macAddress), m_channel(channel), m_rssi(rssi), m_band(band), m_securityType(securityType),
      m_ssid(std::move(ssid)), m_crc16(crc16)
{
}

// Two lower-case hex digits for each byte, zero-padded, so 0x0A gives "0a". identifier() depends
// on this form.
QString BluetoothWiFiInfo::macAddressText() const
{
    QStringList bytes;
    for (const quint8 byte : m_macAddress) {
        bytes.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')));
    }
    return bytes.join(QLatin1Char(':'));
}

// The MAC address keeps two access points with the same SSID and security type apart.
QString BluetoothWiFiInfo::identifier() const
{
    return QStringList{m_ssid, name(m_securityType), macAddressText()}.join(QLatin1Char('-'));
}

QString BluetoothWiFiInfo::description() const
{
    return QStringList{m_ssid, name(m_securityType), bandText(m_band), macAddressText()}.join(QLatin1Char('-'));
}

// The append order must match the offsets fromRecord() reads. An empty SSID yields 18 bytes, which
// fromRecord() would refuse as too short.
std::optional<QByteArray> BluetoothWiFiInfo::record() const
{
    if (!m_ssid.isValidUtf16()) {
        return std::nullopt;
    }
    const QByteArray ssid = m_ssid.toUtf8();
    // fromRecord() reads the length as signed, so 32768 would come back negative.
    if (ssid.size() > std::numeric_limits<qint16>::max()) {
        return std::nullopt;
    }
    QByteArray record;
    record.reserve(fixedLength + ssid.size());
    record.append(reinterpret_cast<const char*>(m_macAddress.data()), static_cast<qsizetype>(m_macAddress.size()));
    appendLittleEndian(record, m_channel);
    appendLittleEndian(record, static_cast<quint16>(m_rssi));
    appendLittleEndian(record, m_band);
    appendLittleEndian(record, static_cast<quint16>(m_securityType));
    appendLittleEndian(record, static_cast<quint16>(ssid.size()));
    record.append(ssid);
    // The argument is evaluated before anything is appended, so the CRC does not include itself.
    appendLittleEndian(record, setupCrc16(record));
    return record;
}

// BluetoothWiFiScan finds repeated reports with this, so a changed RSSI or channel does not make a
// new network.
bool operator==(const BluetoothWiFiInfo& a, const BluetoothWiFiInfo& b)
{
    return a.m_macAddress == b.m_macAddress && a.m_ssid == b.m_ssid;
}

// The first entry wins, so the input order decides which access point stands for an SSID. Each
// network is compared with all kept ones, which takes quadratic time in long lists.
std::vector<BluetoothWiFiInfo> BluetoothWiFiInfo::removingDuplicateSSIDs(const std::vector<BluetoothWiFiInfo>& networks)
{
    std::vector<BluetoothWiFiInfo> kept;
    for (const BluetoothWiFiInfo& network : networks) {
        if (std::none_of(kept.begin(), kept.end(),
                         [&](const BluetoothWiFiInfo& earlier) { return earlier.ssid() == network.ssid(); })) {
            kept.push_back(network);
        }
    }
    return kept;
}

std::vector<BluetoothWiFiInfo> BluetoothWiFiInfo::mergeDistinctSSIDs(const std::vector<BluetoothWiFiInfo>& networks,
                                                                     const std::vector<BluetoothWiFiInfo>& other)
{
    std::vector<BluetoothWiFiInfo> merged = networks;
    for (const BluetoothWiFiInfo& candidate : other) {
        // The test looks at `networks`, not at `merged`, so two entries of `other` sharing a new
        // SSID are both added. Callers wanting one per SSID must remove duplicates first.
        if (std::none_of(networks.begin(), networks.end(),
                         [&](const BluetoothWiFiInfo& network) { return network.ssid() == candidate.ssid(); })) {
            merged.push_back(candidate);
        }
    }
    sortInNetworkOrder(merged);
    return merged;
}

// With fiveGHz preferred, Home (2.4), Home (5) and Cafe (2.4) become Cafe (2.4) and Home (5): the
// 5 GHz entry displaces its namesake, while Cafe has no rival.
std::vector<BluetoothWiFiInfo>
BluetoothWiFiInfo::filterPreferringBandType(const std::vector<BluetoothWiFiInfo>& networks, BandType preferred)
{
    std::vector<BluetoothWiFiInfo> preferredBand;
    std::vector<BluetoothWiFiInfo> otherBand;
    for (const BluetoothWiFiInfo& network : networks) {
        const std::optional<BandType> band = bandType(network.band());
        if (band) {
            (*band == preferred ? preferredBand : otherBand).push_back(network);
        }
    }
    // The preferred half must be the first argument, since mergeDistinctSSIDs() keeps that one
    // whole and only fills gaps from the second.
    return mergeDistinctSSIDs(removingDuplicateSSIDs(preferredBand), removingDuplicateSSIDs(otherBand));
}
