#pragma once

#include "foundation/json/JsonCoding.h"

#include <QObject>
#include <QVariant>

#include <memory>
#include <optional>

// The power-supply state a light reports inside its accessory info: the operating mode and the brightness limit
// that follows from it. The interface shows the derived power mode and the limit.
class PowerInfo final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PowerInfo)
    Q_PROPERTY(OperationMode operationMode READ operationMode WRITE setOperationMode NOTIFY operationModeChanged)
    Q_PROPERTY(int maximumBrightness READ maximumBrightness WRITE setMaximumBrightness NOTIFY maximumBrightnessChanged)
    Q_PROPERTY(int maximumLumen READ maximumLumen WRITE setMaximumLumen NOTIFY maximumLumenChanged)
    Q_PROPERTY(QVariant source READ sourceValue NOTIFY sourceChanged)
    Q_PROPERTY(OperationMode powerMode READ powerMode NOTIFY powerModeChanged)

public:
    // The light defines what each mode means; the application only relies on the values named in powerMode().
    enum class OperationMode { Mode0 = 0, Mode1 = 1, Mode2 = 2, Mode3 = 3, Mode4 = 4, Mode5 = 5 };
    Q_ENUM(OperationMode)

    struct SourcePowerDataObject {
        int voltage = 0;
        int current = 0;
        bool operator==(const SourcePowerDataObject&) const = default;
    };

    // How the light describes its supply; kept as received.
    struct Source {
        int usbStatus = 0;
        int type = 0;
        SourcePowerDataObject pdo;
        bool operator==(const Source&) const = default;
    };

    // Nothing inside the object fails it: odd members take their fallback values. Only a non-object fails.
    static Decoded<PowerInfo> fromJson(const Json& json);

    std::unique_ptr<PowerInfo> copy() const;
    // Compares the mode and the limit; the lumen figure and the source take no part.
    bool isEqual(const PowerInfo& other) const;

    OperationMode operationMode() const { return m_operationMode; }
    void setOperationMode(OperationMode operationMode);
    int maximumBrightness() const { return m_maximumBrightness; }
    void setMaximumBrightness(int maximumBrightness);
    int maximumLumen() const { return m_maximumLumen; }
    void setMaximumLumen(int maximumLumen);
    const std::optional<Source>& source() const { return m_source; }
    void setSource(const std::optional<Source>& source);
    QVariant sourceValue() const;

    // Mode 3 is split by the limit the light reports, so a throttled supply shows as mode 1 or 2.
    OperationMode powerMode() const;
    // The stop the interface puts on the brightness slider, or none.
    std::optional<int> maxBrightnessStop(bool deviceSupportsProperPowerMode) const;

signals:
    void operationModeChanged();
    void maximumBrightnessChanged();
    void maximumLumenChanged();
    void sourceChanged();
    void powerModeChanged();

private:
    PowerInfo(OperationMode operationMode, int maximumBrightness, int maximumLumen, std::optional<Source> source);

    OperationMode m_operationMode;
    int m_maximumBrightness;
    int m_maximumLumen;
    std::optional<Source> m_source;
};

Q_DECLARE_METATYPE(PowerInfo::Source)
