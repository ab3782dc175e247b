#pragma once

#include "foundation/accessoryinfo/BluetoothInfo.h"
#include "foundation/accessoryinfo/PowerInfo.h"
#include "foundation/accessoryinfo/WifiInfo.h"
#include "foundation/json/JsonCoding.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// What a light says about itself in answer to the accessory-info request or in a push. The serial number is the
// light's identity everywhere in the application, so a record cannot exist without one. The only field the
// application sends back is the display name, when the user renames the light.
class AccessoryInfo final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccessoryInfo)
    Q_PROPERTY(QVariant displayName READ displayNameValue NOTIFY displayNameChanged)
    Q_PROPERTY(QString productName READ productName WRITE setProductName NOTIFY productNameChanged)
    Q_PROPERTY(int hardwareBoardType READ hardwareBoardType WRITE setHardwareBoardType NOTIFY hardwareBoardTypeChanged)
    Q_PROPERTY(
        int firmwareBuildNumber READ firmwareBuildNumber WRITE setFirmwareBuildNumber NOTIFY firmwareBuildNumberChanged)
    Q_PROPERTY(QString firmwareVersion READ firmwareVersion WRITE setFirmwareVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(QString serialNumber READ serialNumber WRITE setSerialNumber NOTIFY serialNumberChanged)
    Q_PROPERTY(QStringList features READ features WRITE setFeatures NOTIFY featuresChanged)
    Q_PROPERTY(int ledCount READ ledCount WRITE setLedCount NOTIFY ledCountChanged)
    Q_PROPERTY(WifiInfo* wifiInfo READ wifiInfo NOTIFY wifiInfoChanged)
    Q_PROPERTY(BluetoothInfo* bluetoothInfo READ bluetoothInfo NOTIFY bluetoothInfoChanged)
    Q_PROPERTY(PowerInfo* powerInfo READ powerInfo NOTIFY powerInfoChanged)
    Q_PROPERTY(QString firmwareDisplayVersion READ firmwareDisplayVersion NOTIFY firmwareDisplayVersionChanged)

public:
    // The decode error of a body without a serial number (or with null there).
    static QString serialNumberMissingError();

    // Fails without a serial number or when a top-level member has the wrong JSON type; a nested Wi-Fi, Bluetooth
    // or power record that cannot be read is left out without failing the record. The options are not used.
    static Decoded<AccessoryInfo> decode(const QByteArray& bytes, const DecodingOptions& options);
    static Decoded<AccessoryInfo> fromJson(const Json& json);

    // The rename body: {"displayName": <name or null>}, never any other member.
    Json toJson() const;
    QByteArray encodeRequest() const;

    // True when both names are absent or both present and equal; no record counts as one without a name.
    bool hasSameDisplayName(const AccessoryInfo* other) const;

    // A deep copy: the nested records are copied too, so editing one never shows in the other.
    std::unique_ptr<AccessoryInfo> copy() const;
    bool isEqual(const AccessoryInfo& other) const;

    const std::optional<QString>& displayName() const { return m_values.displayName; }
    void setDisplayName(const std::optional<QString>& displayName);
    QVariant displayNameValue() const;
    const QString& productName() const { return m_values.productName; }
    void setProductName(const QString& productName);
    int hardwareBoardType() const { return m_values.hardwareBoardType; }
    void setHardwareBoardType(int hardwareBoardType);
    int firmwareBuildNumber() const { return m_values.firmwareBuildNumber; }
    void setFirmwareBuildNumber(int firmwareBuildNumber);
    const QString& firmwareVersion() const { return m_values.firmwareVersion; }
    void setFirmwareVersion(const QString& firmwareVersion);
    const QString& serialNumber() const { return m_values.serialNumber; }
    void setSerialNumber(const QString& serialNumber);
    const QStringList& features() const { return m_values.features; }
    void setFeatures(const QStringList& features);
    int ledCount() const { return m_values.ledCount; }
    void setLedCount(int ledCount);

    const WifiInfo* wifiInfo() const { return m_wifiInfo.get(); }
    WifiInfo* wifiInfo() { return m_wifiInfo.get(); }
    void setWifiInfo(std::unique_ptr<WifiInfo> wifiInfo);
    const BluetoothInfo* bluetoothInfo() const { return m_bluetoothInfo.get(); }
    BluetoothInfo* bluetoothInfo() { return m_bluetoothInfo.get(); }
    void setBluetoothInfo(std::unique_ptr<BluetoothInfo> bluetoothInfo);
    const PowerInfo* powerInfo() const { return m_powerInfo.get(); }
    PowerInfo* powerInfo() { return m_powerInfo.get(); }
    void setPowerInfo(std::unique_ptr<PowerInfo> powerInfo);

    // "<version> (<build>)", such as "1.0.3 (212)".
    QString firmwareDisplayVersion() const;

signals:
    void displayNameChanged();
    void productNameChanged();
    void hardwareBoardTypeChanged();
    void firmwareBuildNumberChanged();
    void firmwareVersionChanged();
    void serialNumberChanged();
    void featuresChanged();
    void ledCountChanged();
    void wifiInfoChanged();
    void bluetoothInfoChanged();
    void powerInfoChanged();
    void firmwareDisplayVersionChanged();

private:
    struct Values {
        std::optional<QString> displayName;
        QString productName;
        int hardwareBoardType;
        int firmwareBuildNumber;
        QString firmwareVersion;
        QString serialNumber;
        QStringList features;
        int ledCount;
        bool operator==(const Values&) const = default;
    };
    AccessoryInfo(Values values, std::unique_ptr<WifiInfo> wifiInfo, std::unique_ptr<BluetoothInfo> bluetoothInfo,
                  std::unique_ptr<PowerInfo> powerInfo);

    Values m_values;
    std::unique_ptr<WifiInfo> m_wifiInfo;
    std::unique_ptr<BluetoothInfo> m_bluetoothInfo;
    std::unique_ptr<PowerInfo> m_powerInfo;
};
