/*
 * Decodes a light's Wi-Fi record from JSON, encodes it again and grades its signal. Decoding runs
 * all three members through one reader and builds the object only when that reader reports ok. The
 * percentage and the strength class are not stored: the percentage is worked out from m_rssi at
 * each call, and the class from the percentage.
 */
#include "foundation/accessoryinfo/WifiInfo.h"

#include "foundation/json/AssignAndNotify.h"
#include "foundation/json/RecordHelpers.h"
#include "foundation/json/StrictMemberReader.h"

WifiInfo::WifiInfo(std::optional<QString> ssid, std::optional<int> frequencyMHz, int rssi)
    : m_ssid(std::move(ssid)), m_frequencyMHz(frequencyMHz), m_rssi(rssi)
{
}

Decoded<WifiInfo> WifiInfo::fromJson(const Json& json)
{
    StrictMemberReader reader(json, StrictMemberReader::Wording::Located, QStringLiteral("wifi-info"));
    std::optional<QString> ssid = reader.string("ssid");
    const std::optional<int> frequencyMHz = reader.integer<int>("frequencyMHz");
    const int rssi = reader.requiredInteger<int>("rssi");
    // One check covers the three reads above, so their values must not be used before it.
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    return std::unique_ptr<WifiInfo>(new WifiInfo(std::move(ssid), frequencyMHz, rssi));
}

Json WifiInfo::toJson() const
{
    Json json = Json::object();
    if (m_ssid) {
        json["ssid"] = JsonCoding::toStdString(*m_ssid);
    }
    if (m_frequencyMHz) {
        json["frequencyMHz"] = *m_frequencyMHz;
    }
    json["rssi"] = m_rssi;
    return json;
}

std::unique_ptr<WifiInfo> WifiInfo::copy() const
{
    return std::unique_ptr<WifiInfo>(new WifiInfo(m_ssid, m_frequencyMHz, m_rssi));
}

bool WifiInfo::isEqual(const WifiInfo& other) const
{
    return m_ssid == other.m_ssid && m_frequencyMHz == other.m_frequencyMHz && m_rssi == other.m_rssi;
}

void WifiInfo::setSsid(const std::optional<QString>& ssid)
{
    assignAndNotify(this, m_ssid, ssid, &WifiInfo::ssidChanged);
}

QVariant WifiInfo::ssidValue() const
{
    return RecordHelpers::toVariant(m_ssid);
}

void WifiInfo::setFrequencyMHz(std::optional<int> frequencyMHz)
{
    assignAndNotify(this, m_frequencyMHz, frequencyMHz, &WifiInfo::frequencyMHzChanged);
}

QVariant WifiInfo::frequencyMHzValue() const
{
    return RecordHelpers::toVariant(m_frequencyMHz);
}

void WifiInfo::setRssi(int rssi)
{
    if (assignAndNotify(this, m_rssi, rssi, &WifiInfo::rssiChanged)) {
        // Both derived values follow m_rssi, so their signals must come from here. They are sent
        // even when the result stays the same: -10 to -15 leaves 100 percent.
        emit signalStrengthPercentageChanged();
        emit signalStrengthChanged();
    }
}

double WifiInfo::signalStrengthPercentage() const
{
    constexpr int weakest = -84;
    constexpr int strongest = -20;
    if (m_rssi < weakest) {
        return 0.0;
    }
    if (m_rssi >= strongest) {
        return 100.0;
    }
    // d runs from 1 to 64 here; k and the product stay far inside the range of int.
    const int d = strongest - m_rssi;
    const int k = 62 * d + 975;
    // At -84, d is 64 and k is 4943, which gives about 25.1 percent; -85 drops straight to 0.
    return (422500.0 - static_cast<double>(d * k)) / 4225.0;
}

WifiInfo::SignalStrength WifiInfo::signalStrength() const
{
    const double percentage = signalStrengthPercentage();
    // In whole rssi steps, -64 (61.4) is still High, -65 to -76 are Medium and -77 (39.2) is Low.
    if (percentage >= 60.0) {
        return SignalStrength::High;
    }
    return percentage <= 40.0 ? SignalStrength::Low : SignalStrength::Medium;
}
