/*
 * Converts the automatic-brightness record from and to JSON, and gives lux values their display
 * names and label width. fromJson() fills both lux values and copy() and isEqual() cover both, but
 * toJson() writes just the target, so a record written and read back has a measured value of 0.
 * Values are stored as given, without being limited to the slider's range.
 */
#include "foundation/lightsettings/RemoteControlAutoMode.h"

#include "foundation/json/AssignAndNotify.h"
#include "foundation/json/StrictMemberReader.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>

RemoteControlAutoMode::RemoteControlAutoMode(int targetLuxValue, int lastMeasuredLuxValue, QObject* parent)
    : QObject(parent), m_targetLuxValue(targetLuxValue), m_lastMeasuredLuxValue(lastMeasuredLuxValue)
{
}

Decoded<RemoteControlAutoMode> RemoteControlAutoMode::fromJson(const Json& json, const JsonPlace& place)
{
    StrictMemberReader reader(json, StrictMemberReader::Wording::Located, place);
    const int target = reader.integer<int>("targetLuxValue").value_or(defaultTargetLuxValue);
    const int lastMeasured = reader.integer<int>("lastMeasuredLuxValue").value_or(0);
    // The fallbacks above only stand in for absent members, so the reader has to be asked after
    // both reads whether either one failed.
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    return std::make_unique<RemoteControlAutoMode>(target, lastMeasured);
}

Json RemoteControlAutoMode::toJson() const
{
    return {{"targetLuxValue", m_targetLuxValue}};
}

std::unique_ptr<RemoteControlAutoMode> RemoteControlAutoMode::copy() const
{
    return std::make_unique<RemoteControlAutoMode>(m_targetLuxValue, m_lastMeasuredLuxValue);
}

bool RemoteControlAutoMode::isEqual(const RemoteControlAutoMode& other) const
{
    // The measured value counts too: targets of 500 with measurements of 310 and 480 are unequal,
    // although both write the same JSON.
    return m_targetLuxValue == other.m_targetLuxValue && m_lastMeasuredLuxValue == other.m_lastMeasuredLuxValue;
}

void RemoteControlAutoMode::setTargetLuxValue(int targetLuxValue)
{
    assignAndNotify(this, m_targetLuxValue, targetLuxValue, &RemoteControlAutoMode::targetLuxValueChanged);
}

void RemoteControlAutoMode::setLastMeasuredLuxValue(int lastMeasuredLuxValue)
{
    assignAndNotify(this, m_lastMeasuredLuxValue, lastMeasuredLuxValue,
                    &RemoteControlAutoMode::lastMeasuredLuxValueChanged);
}

QString RemoteControlAutoMode::localizedName(int luxValue)
{
    if (luxValue >= 0 && luxValue <= 200) {
        return tr("Cozy", "lux value");
    }
    // The lower bound keeps negative values out: -1 fails the test above and would otherwise be
    // named here.
    if (luxValue > 200 && luxValue <= 600) {
        return tr("Balanced", "lux value");
    }
    return tr("Bright", "lux value");
}

double RemoteControlAutoMode::longestLuxValueLocalizedString()
{
    // A function-local static is initialised once, under the compiler's guard, by whichever thread comes first.
    static const double width = [] {
        const QFontMetricsF metrics(QGuiApplication::font());
        double widest = 0.0;
        // Going through 40 to 1000 one lux at a time reaches all three names, whatever their
        // translated lengths are.
        for (int lux = minLuxValue; lux <= maxLuxValue; ++lux) {
            widest = std::max(widest, metrics.horizontalAdvance(localizedName(lux)));
        }
        return widest;
    }();
    return width;
}
