#pragma once

#include "foundation/json/JsonCoding.h"
#include "foundation/lightsettings/LEDIndicatorSetting.h"
#include "foundation/lightsettings/RemoteControlSetting.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

class Preferences;

// A light's stored settings: its power-on behaviour and colour, fade durations, battery and energy-saving options,
// the settings of a paired remote control and the brightness of its indicator LEDs. A light reports them as the
// body of GET /velbrin/lights/settings and takes them as the body of PUT; each light keeps a confirmed and a
// working copy and uploads the working one while the two are not isEqual().
//
// The record decides which sections a light gets from its capabilities (EncodingOptions). Its brightness limits
// and power-on colour mode come from the light when decoding and are never sent.
class LightSettings final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LightSettings)
    Q_PROPERTY(
        double minimumBrightness READ minimumBrightness WRITE setMinimumBrightness NOTIFY minimumBrightnessChanged)
    Q_PROPERTY(
        double maximumBrightness READ maximumBrightness WRITE setMaximumBrightness NOTIFY maximumBrightnessChanged)
    Q_PROPERTY(int powerOnBehavior READ powerOnBehavior WRITE setPowerOnBehavior NOTIFY powerOnBehaviorChanged)
    Q_PROPERTY(
        int powerOnTemperature READ powerOnTemperature WRITE setPowerOnTemperature NOTIFY powerOnTemperatureChanged)
    Q_PROPERTY(double powerOnHue READ powerOnHue WRITE setPowerOnHue NOTIFY powerOnHueChanged)
    Q_PROPERTY(
        double powerOnSaturation READ powerOnSaturation WRITE setPowerOnSaturation NOTIFY powerOnSaturationChanged)
    Q_PROPERTY(
        double powerOnBrightness READ powerOnBrightness WRITE setPowerOnBrightness NOTIFY powerOnBrightnessChanged)
    Q_PROPERTY(
        int switchOnDurationMs READ switchOnDurationMs WRITE setSwitchOnDurationMs NOTIFY switchOnDurationMsChanged)
    Q_PROPERTY(
        int switchOffDurationMs READ switchOffDurationMs WRITE setSwitchOffDurationMs NOTIFY switchOffDurationMsChanged)
    Q_PROPERTY(int colorChangeDurationMs READ colorChangeDurationMs WRITE setColorChangeDurationMs NOTIFY
                   colorChangeDurationMsChanged)
    Q_PROPERTY(bool bypassBattery READ bypassBattery WRITE setBypassBattery NOTIFY bypassBatteryChanged)
    Q_PROPERTY(bool energySavingEnabled READ energySavingEnabled WRITE setEnergySavingEnabled NOTIFY
                   energySavingEnabledChanged)
    Q_PROPERTY(double energySavingMinimumBatteryLevel READ energySavingMinimumBatteryLevel WRITE
                   setEnergySavingMinimumBatteryLevel NOTIFY energySavingMinimumBatteryLevelChanged)
    Q_PROPERTY(bool energySavingDisableWifi READ energySavingDisableWifi WRITE setEnergySavingDisableWifi NOTIFY
                   energySavingDisableWifiChanged)
    Q_PROPERTY(bool energySavingBrightnessAdjustmentEnabled READ energySavingBrightnessAdjustmentEnabled WRITE
                   setEnergySavingBrightnessAdjustmentEnabled NOTIFY energySavingBrightnessAdjustmentEnabledChanged)
    Q_PROPERTY(double energySavingBrightness READ energySavingBrightness WRITE setEnergySavingBrightness NOTIFY
                   energySavingBrightnessChanged)
    // Null when the light reported no remote-control section.
    Q_PROPERTY(RemoteControlSetting* remoteControl READ remoteControl NOTIFY remoteControlChanged)
    // Invalid when the light reported no LED table, else a map from the LED's key to its LEDIndicatorSetting*.
    Q_PROPERTY(QVariant ledIndicator READ ledIndicatorVariant NOTIFY ledIndicatorChanged)
    Q_PROPERTY(bool powerOnTemperatureBased READ powerOnTemperatureBased WRITE setPowerOnTemperatureBased NOTIFY
                   powerOnTemperatureBasedChanged)

public:
    // Keys "wifi", "favourite1" and "favourite2" are the indicators the application knows; others are carried.
    using LEDIndicatorTable = std::map<QString, std::unique_ptr<LEDIndicatorSetting>>;

    // Every other field takes its default: power-on behaviour 1, 200 mired, hue and saturation 0, brightness 100,
    // fades of 100, 300 and 100 ms, battery options off and 0, no remote control, no LED table.
    LightSettings(double minimumBrightness, double maximumBrightness, bool powerOnTemperatureBased,
                  QObject* parent = nullptr);

    // Reads a settings body. Missing or null keys take their defaults; a present key of another JSON type fails the
    // whole record, except that a battery section (or a section inside it) that is not an object is skipped.
    static Decoded<LightSettings> decode(const QByteArray& bytes, const DecodingOptions& options);
    static Decoded<LightSettings> fromJson(const Json& json, const DecodingOptions& options);

    // The body for a light with the given capabilities: no "battery" without a battery, no "remoteControl" without
    // remote support, and only the supported entries of "wifi", "favourite1" and "favourite2" in "ledIndicator".
    Json toJson(const EncodingOptions& options) const;
    // The compact request body, or nothing (logged) when a written number is not finite and so has no JSON form.
    std::optional<QByteArray> encodeRequest(const EncodingOptions& options) const;

    std::unique_ptr<LightSettings> copy() const;
    // Compares what the light stores; the brightness limits and the power-on colour mode take no part.
    bool isEqual(const LightSettings& other) const;

    // Battery levels, percent, offered for energy saving, and the one preselected when the record's level is not
    // among them; both come from the user's defaults on every read.
    static QList<int> energySavingMinimumBatteryLevels(const Preferences& preferences);
    static int defaultEnergySavingMinimumBatteryLevel(const Preferences& preferences);

    double minimumBrightness() const { return m_minimumBrightness; }
    void setMinimumBrightness(double minimumBrightness);
    double maximumBrightness() const { return m_maximumBrightness; }
    void setMaximumBrightness(double maximumBrightness);
    int powerOnBehavior() const { return m_stored.powerOnBehavior; }
    void setPowerOnBehavior(int powerOnBehavior);
    int powerOnTemperature() const { return m_stored.powerOnTemperature; }
    void setPowerOnTemperature(int powerOnTemperature);
    double powerOnHue() const { return m_stored.powerOnHue; }
    void setPowerOnHue(double powerOnHue);
    double powerOnSaturation() const { return m_stored.powerOnSaturation; }
    void setPowerOnSaturation(double powerOnSaturation);
    double powerOnBrightness() const { return m_stored.powerOnBrightness; }
    void setPowerOnBrightness(double powerOnBrightness);
    int switchOnDurationMs() const { return m_stored.switchOnDurationMs; }
    void setSwitchOnDurationMs(int switchOnDurationMs);
    int switchOffDurationMs() const { return m_stored.switchOffDurationMs; }
    void setSwitchOffDurationMs(int switchOffDurationMs);
    int colorChangeDurationMs() const { return m_stored.colorChangeDurationMs; }
    void setColorChangeDurationMs(int colorChangeDurationMs);
    bool bypassBattery() const { return m_stored.bypassBattery; }
    void setBypassBattery(bool bypassBattery);
    bool energySavingEnabled() const { return m_stored.energySavingEnabled; }
    void setEnergySavingEnabled(bool energySavingEnabled);
    double energySavingMinimumBatteryLevel() const { return m_stored.energySavingMinimumBatteryLevel; }
    void setEnergySavingMinimumBatteryLevel(double energySavingMinimumBatteryLevel);
    bool energySavingDisableWifi() const { return m_stored.energySavingDisableWifi; }
    void setEnergySavingDisableWifi(bool energySavingDisableWifi);
    bool energySavingBrightnessAdjustmentEnabled() const { return m_stored.energySavingBrightnessAdjustmentEnabled; }
    void setEnergySavingBrightnessAdjustmentEnabled(bool energySavingBrightnessAdjustmentEnabled);
    double energySavingBrightness() const { return m_stored.energySavingBrightness; }
    void setEnergySavingBrightness(double energySavingBrightness);
    const RemoteControlSetting* remoteControl() const { return m_remoteControl.get(); }
    RemoteControlSetting* remoteControl() { return m_remoteControl.get(); }
    void setRemoteControl(std::unique_ptr<RemoteControlSetting> remoteControl);
    const std::optional<LEDIndicatorTable>& ledIndicator() const { return m_ledIndicator; }
    // Every entry of a table must be present.
    void setLedIndicator(std::optional<LEDIndicatorTable> ledIndicator);
    QVariant ledIndicatorVariant() const;
    bool powerOnTemperatureBased() const { return m_powerOnTemperatureBased; }
    void setPowerOnTemperatureBased(bool powerOnTemperatureBased);

signals:
    void minimumBrightnessChanged();
    void maximumBrightnessChanged();
    void powerOnBehaviorChanged();
    void powerOnTemperatureChanged();
    void powerOnHueChanged();
    void powerOnSaturationChanged();
    void powerOnBrightnessChanged();
    void switchOnDurationMsChanged();
    void switchOffDurationMsChanged();
    void colorChangeDurationMsChanged();
    void bypassBatteryChanged();
    void energySavingEnabledChanged();
    void energySavingMinimumBatteryLevelChanged();
    void energySavingDisableWifiChanged();
    void energySavingBrightnessAdjustmentEnabledChanged();
    void energySavingBrightnessChanged();
    void remoteControlChanged();
    void ledIndicatorChanged();
    void powerOnTemperatureBasedChanged();

private:
    // The values the light stores, compared field by field (exactly, so a NaN equals nothing).
    struct StoredValues {
        int powerOnBehavior = 1;
        int powerOnTemperature = 200;
        double powerOnHue = 0.0;
        double powerOnSaturation = 0.0;
        double powerOnBrightness = 100.0;
        int switchOnDurationMs = 100;
        int switchOffDurationMs = 300;
        int colorChangeDurationMs = 100;
        bool bypassBattery = false;
        bool energySavingEnabled = false;
        double energySavingMinimumBatteryLevel = 0.0;
        bool energySavingDisableWifi = false;
        bool energySavingBrightnessAdjustmentEnabled = false;
        double energySavingBrightness = 0.0;

        bool operator==(const StoredValues& other) const = default;
    };

    double m_minimumBrightness;
    double m_maximumBrightness;
    StoredValues m_stored;
    std::unique_ptr<RemoteControlSetting> m_remoteControl;
    std::optional<LEDIndicatorTable> m_ledIndicator;
    bool m_powerOnTemperatureBased;
};
