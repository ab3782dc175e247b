#pragma once

#include "foundation/json/JsonCoding.h"
#include "foundation/json/JsonPlace.h"

#include <QObject>

#include <memory>

// One favourite stored on a paired remote control: a brightness and a colour temperature it recalls.
class RemoteControlFavourite final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoteControlFavourite)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    Q_PROPERTY(int temperature READ temperature WRITE setTemperature NOTIFY temperatureChanged)
    // The lowest brightness the application lets a light be set to; read from the user's defaults on every read, so
    // it has no change signal. The record itself never clamps its brightness.
    Q_PROPERTY(double enforcedBrightnessMinimum READ enforcedBrightnessMinimum)

public:
    // brightness in percent, temperature in mired.
    RemoteControlFavourite(double brightness, int temperature, QObject* parent = nullptr);

    // Reads {"brightness": number, "temperature": integer}; both are required.
    static Decoded<RemoteControlFavourite> fromJson(const Json& json, const JsonPlace& place);
    Json toJson() const;

    std::unique_ptr<RemoteControlFavourite> copy() const;
    bool isEqual(const RemoteControlFavourite& other) const;

    double brightness() const { return m_brightness; }
    void setBrightness(double brightness);
    int temperature() const { return m_temperature; }
    void setTemperature(int temperature);
    double enforcedBrightnessMinimum() const;

signals:
    void brightnessChanged();
    void temperatureChanged();

private:
    double m_brightness;
    int m_temperature;
};
