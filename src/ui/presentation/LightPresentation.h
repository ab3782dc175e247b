#pragma once

#include "ui/kit/Observations.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class LightDevice;

// What the rows and settings of one light show of its status: the status images, their tool tips, the power-mode
// text and the settings window's title. Each group of properties follows the light's records through property
// paths, so a record the light replaces whole, or a member of it that changes, re-announces the group; views bind to
// the change signals and read the properties again. Absent values are std::nullopt (texts) or a null QIcon.
//
// Every input a text depends on is followed, also where it is not the text's own subject: the battery tool tip
// loses its level and voltage rows while the battery is bypassed, so it follows the bypass setting too.
//
// Main thread only, like the light. The object ends its observations when the light dies; it then reads as a light
// without records.
class LightPresentation final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LightPresentation)
    Q_PROPERTY(QIcon wifiSignalStrengthImage READ wifiSignalStrengthImage NOTIFY wifiChanged)
    Q_PROPERTY(std::optional<QString> wifiInfoTooltip READ wifiInfoTooltip NOTIFY wifiChanged)
    Q_PROPERTY(std::optional<QString> batteryImageName READ batteryImageName NOTIFY batteryChanged)
    Q_PROPERTY(QIcon batteryImage READ batteryImage NOTIFY batteryChanged)
    Q_PROPERTY(std::optional<QString> batteryTooltip READ batteryTooltip NOTIFY batteryChanged)
    Q_PROPERTY(QIcon usbConnectionImage READ usbConnectionImage CONSTANT)
    Q_PROPERTY(std::optional<QString> usbConnectionTooltip READ usbConnectionTooltip CONSTANT)
    Q_PROPERTY(QIcon powerModeImage READ powerModeImage NOTIFY powerModeChanged)
    Q_PROPERTY(std::optional<QString> powerModeTooltip READ powerModeTooltip NOTIFY powerModeChanged)
    Q_PROPERTY(std::optional<QString> powerModeInfo READ powerModeInfo NOTIFY powerModeChanged)
    Q_PROPERTY(QString settingsWindowTitle READ settingsWindowTitle CONSTANT)
    Q_PROPERTY(QString settingsButtonTooltip READ settingsButtonTooltip CONSTANT)

public:
    explicit LightPresentation(LightDevice& light, QObject* parent = nullptr);
    ~LightPresentation() override;

    QIcon wifiSignalStrengthImage() const;
    std::optional<QString> wifiSignalStrengthImageName() const;
    std::optional<QString> wifiInfoTooltip() const;

    std::optional<QString> batteryImageName() const;
    QIcon batteryImage() const;
    std::optional<QString> batteryTooltip() const;

    QIcon usbConnectionImage() const;
    std::optional<QString> usbConnectionImageName() const;
    std::optional<QString> usbConnectionTooltip() const;

    QIcon powerModeImage() const;
    std::optional<QString> powerModeImageName() const;
    std::optional<QString> powerModeTooltip() const;
    std::optional<QString> powerModeInfo() const;

    QString settingsWindowTitle() const;
    QString settingsButtonTooltip() const;

signals:
    void wifiChanged();
    void batteryChanged();
    void powerModeChanged();

private:
    QPointer<LightDevice> m_light;
    QString m_typeName;
    Observations m_observations;
};
