#pragma once

#include "foundation/json/JsonCoding.h"
#include "foundation/json/JsonPlace.h"

#include <QObject>

#include <memory>

class Preferences;

// One favourite stored on a paired remote control: a brightness and a colour temperature it recalls.
class RemoteControlFavourite final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoteControlFavourite)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    Q_PROPERTY(int temperature READ temperature WRITE setTemperature NOTIFY temperatureChanged)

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
    // The lowest brightness the application lets a light be set to, from the user's defaults on every read. The
    // record itself never clamps its brightness.
    static double enforcedBrightnessMinimum(const Preferences& preferences);

signals:
    void brightnessChanged();
    void temperatureChanged();

private:
    double m_brightness;
    int m_temperature;
};
