/*
 * Works out image names and display texts from a light's battery, power and Wi-Fi records, without
 * keeping any state. Each function first rules out absent records, then picks a fixed name or
 * builds translated text. Tool tips with several facts collect label and value rows and join them
 * at the end. Power texts take one of two routes: the limit the light reports, or a fixed lumen
 * figure chosen by its mode.
 */
#include "ui/presentation/LightStatusTexts.h"

#include "foundation/accessoryinfo/BatteryInfo.h"
#include "foundation/accessoryinfo/PowerInfo.h"
#include "foundation/accessoryinfo/WifiInfo.h"
#include "foundation/lightsettings/LightSettings.h"
#include "ui/kit/TextContext.h"
#include "ui/kit/UiText.h"

#include <QList>
#include <QLocale>

#include <cmath>
#include <utility>

namespace {

using Mode = PowerInfo::OperationMode;
using Row = std::pair<QString, QString>;

constexpr TextContext text{"LightStatusTexts"};

// Tool tips list their rows as "label: value", one a line.
QString joined(const QList<Row>& rows)
{
    QStringList lines;
    for (const auto& [label, value] : rows) {
        lines.append(label + QStringLiteral(": ") + value);
    }
    return lines.join(u'\n');
}

// Half away from zero, in whole numbers, so a reading exactly between two steps never lands on the lower one
// through binary floating point.
long long roundedDivision(long long value, long long divisor)
{
    // Adding half the divisor before the truncating division rounds to nearest: 3725 by 10 is 3730
    // / 10 = 373. Negative values are negated first and back afterwards, so -3725 gives -373. The
    // divisor must be positive.
    const long long half = divisor / 2;
    return value >= 0 ? (value + half) / divisor : -((-value + half) / divisor);
}

// Missing settings count as not bypassed.
bool bypassed(const LightSettings* settings)
{
    return settings != nullptr && settings->bypassBattery();
}

// Lumen of the supply limits a light reports only as a mode.
std::optional<int> limitedLumen(Mode mode)
{
    // An empty result means the mode has no fixed limit here, and callers then show no text.
    switch (mode) {
    case Mode::Mode1:
        return 400;
    case Mode::Mode2:
        return 700;
    default:
        return std::nullopt;
    }
}

bool fullPower(Mode mode)
{
    return mode == Mode::Mode3 || mode == Mode::Mode4 || mode == Mode::Mode5;
}

// The percentage comes in as 0 to 100, while UiText::percent is handed a fraction: 40 becomes 0.4.
QString brightnessAndLumen(double percent, int lumen)
{
    return text("%1 (%2 lm)", "usb max brightness info").arg(UiText::percent(percent / 100)).arg(lumen);
}

} // namespace

std::optional<QString> LightStatusTexts::batteryImageName(bool hasBattery, const BatteryInfo* battery,
                                                          const LightSettings* settings)
{
    if (!hasBattery) {
        return std::nullopt;
    }
    // Bypass is tested before the record, so a bypassed light shows its image even when no battery
    // record has arrived. The tool tip, in contrast, needs the record for its power source row.
    if (bypassed(settings)) {
        return QStringLiteral("bypassMode");
    }
    return battery == nullptr ? std::nullopt : std::optional(battery->batteryImageName());
}

std::optional<QString> LightStatusTexts::batteryTooltip(bool hasBattery, const BatteryInfo* battery,
                                                        const LightSettings* settings)
{
    if (!hasBattery || battery == nullptr) {
        return std::nullopt;
    }
    QList<Row> rows;
    rows.append(
        {text("Power Source", "Battery power source"), battery->powerSource() == BatteryInfo::PowerSource::Battery
                                                           ? text("Battery", "Battery")
                                                           : text("Power Adapter", "Power Adapter source")});
    // While bypassed, the power source is the only row.
    if (!bypassed(settings)) {
        // The level to the nearest 5 %, halves up (72.5 shows 75).
        const double level = std::isfinite(battery->level()) ? battery->level() : 0.0;
        // A level of 72 gives 14.4, rounded to 14 and shown as 70; a level that is not finite was
        // replaced by 0 above.
        const double stepped = std::round(level / 5) * 5;
        rows.append({text("Battery Level", "Battery level"), UiText::percent(stepped / 100)});
        // The reading is rounded to hundredths in whole numbers first, so formatting with two
        // decimals has nothing left to round: 3725 becomes 373, shown as 3.73 V.
        const long long centivolts = roundedDivision(battery->currentBatteryVoltage(), 10);
        rows.append({text("Battery Voltage", "Battery voltage"),
                     UiText::number(static_cast<double>(centivolts) / 100, 2) + QStringLiteral(" V")});
    }
    return joined(rows);
}

std::optional<QString> LightStatusTexts::usbConnectionImageName(bool connectedByUsb)
{
    return connectedByUsb ? std::optional(QStringLiteral("usb_connection")) : std::nullopt;
}

std::optional<QString> LightStatusTexts::usbConnectionTooltip(bool connectedByUsb)
{
    return connectedByUsb ? std::optional(text("USB-connected", "usb tooltip")) : std::nullopt;
}

std::optional<QString> LightStatusTexts::powerModeImageName(bool supportsProperPowerMode, const PowerInfo* power)
{
    if (power == nullptr) {
        return std::nullopt;
    }
    if (supportsProperPowerMode) {
        // Upper bounds of the limit (percent) and the image of each band.
        static constexpr std::pair<int, int> bands[] = {{29, 20}, {49, 40}, {62, 60}, {72, 65}, {89, 80}, {100, 100}};
        const int limit = power->maximumBrightness();
        if (limit < 0) {
            return std::nullopt;
        }
        // The first band whose upper bound reaches the limit wins, so the bands must stay in
        // ascending order. A limit of 62 gives power_mode_60, 63 gives power_mode_65, and anything
        // above 100 falls through to no image.
        for (const auto& [upTo, image] : bands) {
            if (limit <= upTo) {
                return QStringLiteral("power_mode_%1").arg(image);
            }
        }
        return std::nullopt;
    }
    // Lights without a proper limit are placed by mode alone; a mode not handled below has no
    // image.
    const Mode mode = power->powerMode();
    if (fullPower(mode)) {
        return QStringLiteral("power_mode_100");
    }
    if (mode == Mode::Mode1) {
        return QStringLiteral("power_mode_40");
    }
    if (mode == Mode::Mode2) {
        return QStringLiteral("power_mode_65");
    }
    return std::nullopt;
}

std::optional<QString> LightStatusTexts::powerModeTooltip(const PowerInfo* power, double lightMaximumBrightness)
{
    if (power == nullptr) {
        return std::nullopt;
    }
    // Only the mode decides which sentence is used; the light's own maximum just fills in the
    // percentage of the limited one.
    const Mode mode = power->powerMode();
    if (fullPower(mode)) {
        return text("Current power supply enables maximum brightness (1000 lm).", "usb tooltip 100%");
    }
    if (const std::optional<int> lumen = limitedLumen(mode)) {
        return text("Current USB power supply limits brightness to %1 (%2 lm).", "usb tooltip")
            .arg(UiText::percent(lightMaximumBrightness / 100))
            .arg(*lumen);
    }
    return std::nullopt;
}

std::optional<QString> LightStatusTexts::powerModeInfo(bool supportsProperPowerMode, const PowerInfo* power,
                                                       double lightMaximumBrightness)
{
    if (power == nullptr) {
        return std::nullopt;
    }
    // The reported figures are used as they are. Otherwise the lumen come from the mode, with 100
    // % for full power and the light's own maximum for a limited supply.
    if (supportsProperPowerMode) {
        return brightnessAndLumen(power->maximumBrightness(), power->maximumLumen());
    }
    const Mode mode = power->powerMode();
    if (fullPower(mode)) {
        return brightnessAndLumen(100, 1000);
    }
    if (const std::optional<int> lumen = limitedLumen(mode)) {
        return brightnessAndLumen(lightMaximumBrightness, *lumen);
    }
    return std::nullopt;
}

std::optional<QString> LightStatusTexts::wifiSignalStrengthImageName(const WifiInfo* wifi)
{
    if (wifi == nullptr) {
        return std::nullopt;
    }
    switch (wifi->signalStrength()) {
    case WifiInfo::SignalStrength::Low:
        return QStringLiteral("wifi_low");
    case WifiInfo::SignalStrength::Medium:
        return QStringLiteral("wifi_medium");
    // High leaves the switch for the shared return below, which keeps a result for a value outside
    // the enumeration.
    case WifiInfo::SignalStrength::High:
        break;
    }
    return QStringLiteral("wifi_high");
}

std::optional<QString> LightStatusTexts::wifiInfoTooltip(const WifiInfo* wifi)
{
    if (wifi == nullptr) {
        return std::nullopt;
    }
    QList<Row> rows;
    if (wifi->ssid()) {
        rows.append({text("Wi-Fi Network", "Wi-Fi Network SSID"), *wifi->ssid()});
    }
    if (wifi->frequencyMHz()) {
        rows.append({text("Wi-Fi Frequency", "Wi-Fi Frequency"),
                     text("%1 GHz", "Wi-Fi Frequency in GHz").arg(gigahertz(*wifi->frequencyMHz()))});
    }
    // This row is added without a condition, so a record lacking both network name and frequency
    // still gives one line.
    rows.append({text("Wi-Fi Signal Strength", "Wi-Fi Signal Strength"),
                 UiText::percent(wifi->signalStrengthPercentage() / 100)});
    return joined(rows);
}

QString LightStatusTexts::settingsWindowTitle(const QString& typeName)
{
    return text("%1 Settings", "").arg(typeName);
}

QString LightStatusTexts::settingsButtonTooltip(const QString& typeName)
{
    return text("Open %1 Settings", "").arg(typeName);
}

QString LightStatusTexts::gigahertz(int megahertz)
{
    // The C locale fixes the decimal separator as a point whatever the user's language, which the
    // check below relies on: 6000 is written "6" and completed to "6.0".
    QString number = QLocale::c().toString(megahertz / 1000.0, 'f', QLocale::FloatingPointShortest);
    if (!number.contains(u'.')) {
        number += QStringLiteral(".0");
    }
    return number;
}
