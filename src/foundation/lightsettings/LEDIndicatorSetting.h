#pragma once

#include "foundation/json/JsonCoding.h"
#include "foundation/json/JsonPlace.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// One entry of a light's indicator-LED table: the LED's brightness and the colour the light reports for it. The
// colour is never set here, only carried back to the light as it came.
class LEDIndicatorSetting final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LEDIndicatorSetting)
    Q_PROPERTY(int brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    // Absent (an invalid QVariant) when the light reported no colour.
    Q_PROPERTY(QVariant color READ colorVariant NOTIFY colorChanged)

public:
    LEDIndicatorSetting(int brightness, std::optional<QString> color, QObject* parent = nullptr);

    // Reads {"brightness": integer, "color": text or missing}; "brightness" is required.
    static Decoded<LEDIndicatorSetting> fromJson(const Json& json, const JsonPlace& place);
    Json toJson() const;

    std::unique_ptr<LEDIndicatorSetting> copy() const;
    bool isEqual(const LEDIndicatorSetting& other) const;

    int brightness() const { return m_brightness; }
    void setBrightness(int brightness);
    const std::optional<QString>& color() const { return m_color; }
    void setColor(std::optional<QString> color);
    QVariant colorVariant() const;

signals:
    void brightnessChanged();
    void colorChanged();

private:
    int m_brightness;
    std::optional<QString> m_color;
};
