#pragma once

#include "foundation/json/JsonCoding.h"
#include "foundation/json/JsonPlace.h"

#include <QObject>
#include <QString>

#include <memory>

// The automatic-brightness mode of a paired remote control: the illuminance the remote keeps the light at and the
// illuminance it last measured, with the range and names the interface offers for the target.
class RemoteControlAutoMode final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoteControlAutoMode)
    Q_PROPERTY(int targetLuxValue READ targetLuxValue WRITE setTargetLuxValue NOTIFY targetLuxValueChanged)
    // Reported by the light, never sent back.
    Q_PROPERTY(int lastMeasuredLuxValue READ lastMeasuredLuxValue WRITE setLastMeasuredLuxValue NOTIFY
                   lastMeasuredLuxValueChanged)
    // Follows targetLuxValue.
    Q_PROPERTY(QString targetLuxValueLocalizedString READ targetLuxValueLocalizedString NOTIFY targetLuxValueChanged)

public:
    static constexpr int defaultTargetLuxValue = 500;
    static constexpr int minLuxValue = 40;
    static constexpr int maxLuxValue = 1000;
    static constexpr int luxValueStepSize = 20;

    RemoteControlAutoMode(int targetLuxValue, int lastMeasuredLuxValue, QObject* parent = nullptr);

    // Reads {"targetLuxValue": integer, "lastMeasuredLuxValue": integer}; missing members take 500 and 0, a member
    // of another type fails the read.
    static Decoded<RemoteControlAutoMode> fromJson(const Json& json, const JsonPlace& place);
    // Writes the target only: the measured value belongs to the light.
    Json toJson() const;

    std::unique_ptr<RemoteControlAutoMode> copy() const;
    bool isEqual(const RemoteControlAutoMode& other) const;

    int targetLuxValue() const { return m_targetLuxValue; }
    void setTargetLuxValue(int targetLuxValue);
    int lastMeasuredLuxValue() const { return m_lastMeasuredLuxValue; }
    void setLastMeasuredLuxValue(int lastMeasuredLuxValue);

    // "Cozy" up to 200 lux, "Balanced" from 201 to 600, "Bright" above (and for negative values), translated.
    static QString localizedName(int luxValue);
    QString targetLuxValueLocalizedString() const { return localizedName(m_targetLuxValue); }

    // Width, in the application font, of the widest name over the slider's range; measured once and kept, so that
    // the label next to the slider does not change its width. Needs the GUI application object.
    static double longestLuxValueLocalizedString();

signals:
    void targetLuxValueChanged();
    void lastMeasuredLuxValueChanged();

private:
    int m_targetLuxValue;
    int m_lastMeasuredLuxValue;
};
