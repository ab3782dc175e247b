#pragma once

#include "foundation/json/JsonCoding.h"

#include <QObject>
#include <QString>

#include <memory>

// The battery state of a light with a battery, as it answers the battery-info request.
class BatteryInfo final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatteryInfo)
    Q_PROPERTY(PowerSource powerSource READ powerSource WRITE setPowerSource NOTIFY powerSourceChanged)
    Q_PROPERTY(float level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(ChargeStatus status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(int currentBatteryVoltage READ currentBatteryVoltage WRITE setCurrentBatteryVoltage NOTIFY
                   currentBatteryVoltageChanged)
    Q_PROPERTY(
        int inputChargeVoltage READ inputChargeVoltage WRITE setInputChargeVoltage NOTIFY inputChargeVoltageChanged)
    Q_PROPERTY(
        int inputChargeCurrent READ inputChargeCurrent WRITE setInputChargeCurrent NOTIFY inputChargeCurrentChanged)
    Q_PROPERTY(QString batteryImageName READ batteryImageName NOTIFY batteryImageNameChanged)
    Q_PROPERTY(bool allowFirmwareUpdate READ allowFirmwareUpdate NOTIFY allowFirmwareUpdateChanged)

public:
    enum class PowerSource { NotReported = 0, ExternalSupply = 1, Battery = 2 };
    Q_ENUM(PowerSource)
    // 0 is not charging; the light defines the three charging states.
    enum class ChargeStatus { NotCharging = 0, Charging1 = 1, Charging2 = 2, Charging3 = 3 };
    Q_ENUM(ChargeStatus)

    // Unlike the other information records, a member of the wrong JSON type fails the whole record, so a light
    // device keeps its previous battery state rather than showing a made-up one. The options are not used.
    static Decoded<BatteryInfo> decode(const QByteArray& bytes, const DecodingOptions& options);
    static Decoded<BatteryInfo> fromJson(const Json& json);

    std::unique_ptr<BatteryInfo> copy() const;
    bool isEqual(const BatteryInfo& other) const;

    PowerSource powerSource() const { return m_values.powerSource; }
    void setPowerSource(PowerSource powerSource);
    float level() const { return m_values.level; }
    void setLevel(float level);
    ChargeStatus status() const { return m_values.status; }
    void setStatus(ChargeStatus status);
    int currentBatteryVoltage() const { return m_values.currentBatteryVoltage; }
    void setCurrentBatteryVoltage(int millivolts);
    int inputChargeVoltage() const { return m_values.inputChargeVoltage; }
    void setInputChargeVoltage(int inputChargeVoltage);
    int inputChargeCurrent() const { return m_values.inputChargeCurrent; }
    void setInputChargeCurrent(int inputChargeCurrent);

    // The battery image the interface shows for this state, such as "battery_charging_80-95".
    QString batteryImageName() const;
    // A light on battery at 20 percent or less is not offered a firmware update.
    bool allowFirmwareUpdate() const;

signals:
    void powerSourceChanged();
    void levelChanged();
    void statusChanged();
    void currentBatteryVoltageChanged();
    void inputChargeVoltageChanged();
    void inputChargeCurrentChanged();
    void batteryImageNameChanged();
    void allowFirmwareUpdateChanged();

private:
    struct Values {
        PowerSource powerSource;
        float level;
        ChargeStatus status;
        int currentBatteryVoltage;
        int inputChargeVoltage;
        int inputChargeCurrent;
        bool operator==(const Values&) const = default;
    };
    explicit BatteryInfo(const Values& values);

    Values m_values;
};
