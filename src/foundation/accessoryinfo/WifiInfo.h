#pragma once

#include "foundation/json/JsonCoding.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// The Wi-Fi link a light reports inside its accessory info, with the signal-strength class the interface shows.
class WifiInfo final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WifiInfo)
    Q_PROPERTY(QVariant ssid READ ssidValue NOTIFY ssidChanged)
    Q_PROPERTY(QVariant frequencyMHz READ frequencyMHzValue NOTIFY frequencyMHzChanged)
    Q_PROPERTY(int rssi READ rssi WRITE setRssi NOTIFY rssiChanged)
    Q_PROPERTY(double signalStrengthPercentage READ signalStrengthPercentage NOTIFY signalStrengthPercentageChanged)
    Q_PROPERTY(SignalStrength signalStrength READ signalStrength NOTIFY signalStrengthChanged)

public:
    enum class SignalStrength { Low, Medium, High };
    Q_ENUM(SignalStrength)

    // Fails when "rssi" is missing or any of the three members has the wrong JSON type.
    static Decoded<WifiInfo> fromJson(const Json& json);
    // "ssid" and "frequencyMHz" only when present, "rssi" always.
    Json toJson() const;

    std::unique_ptr<WifiInfo> copy() const;
    bool isEqual(const WifiInfo& other) const;

    const std::optional<QString>& ssid() const { return m_ssid; }
    void setSsid(const std::optional<QString>& ssid);
    QVariant ssidValue() const;
    std::optional<int> frequencyMHz() const { return m_frequencyMHz; }
    void setFrequencyMHz(std::optional<int> frequencyMHz);
    QVariant frequencyMHzValue() const;
    int rssi() const { return m_rssi; }
    void setRssi(int rssi);

    // 0 to 100: 0 below -84 dBm, 100 from -20 dBm, a quadratic curve between.
    double signalStrengthPercentage() const;
    // High from 60 percent, low up to 40 percent.
    SignalStrength signalStrength() const;

signals:
    void ssidChanged();
    void frequencyMHzChanged();
    void rssiChanged();
    void signalStrengthPercentageChanged();
    void signalStrengthChanged();

private:
    WifiInfo(std::optional<QString> ssid, std::optional<int> frequencyMHz, int rssi);

    std::optional<QString> m_ssid;
    std::optional<int> m_frequencyMHz;
    int m_rssi;
};
