#include "remote/LightsParameters.h"

#include "foundation/logging/Logger.h"
#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/ColorTemperatureValueTransformer.h"
#include "foundation/transformers/HueValueTransformer.h"
#include "foundation/transformers/RoundedMiredToKelvinValueTransformer.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// A JSON number as the transformers read it; anything else is no number.
QVariant numberVariant(const Json& value)
{
    if (value.is_number_unsigned()) {
        return QVariant::fromValue(value.get<quint64>());
    }
    if (value.is_number_integer()) {
        return QVariant::fromValue(value.get<qint64>());
    }
    if (value.is_number_float()) {
        return value.get<double>();
    }
    return {};
}

// The whole text as a decimal number; the text must not start with a blank.
std::optional<double> parsedDouble(const QString& text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) {
        return std::nullopt;
    }
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

std::optional<qint64> parsedInteger(const QString& text)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Halves away from zero; nothing beyond the 64-bit range.
std::optional<qint64> roundedInteger(double value)
{
    constexpr double limit = 9223372036854775808.0;
    const double whole = std::round(value);
    if (!std::isfinite(whole) || whole < -limit || whole >= limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(whole);
}

// A brightness the client sent as a number or a decimal string; nothing for any other value, which is dropped like
// every invalid member rather than taken for the light's minimum.
std::optional<double> brightnessValue(const Json& value)
{
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        return parsedDouble(JsonCoding::toQString(value.get<std::string>()));
    }
    return std::nullopt;
}

void logRemoved(const std::string& name, const Json& value)
{
    const QString text = value.is_string() ? JsonCoding::toQString(value.get<std::string>()) : QStringLiteral("nil");
    LD_LOG(Error, JsonRpc,
           QStringLiteral("Removing invalid lights parameter '%1' with value %2 from JSON")
               .arg(JsonCoding::toQString(name), text));
}

} // namespace

std::optional<Json> LightsParameters::checked(const Json& lights)
{
    std::optional<Json> converted = convertTemperature(lights);
    if (!converted) {
        return std::nullopt;
    }
    // A brightness below the scale is not refused, as one above it is: it has always meant the light's minimum, to
    // which the light's own edit lifts it from the bottom of the scale.
    if (const auto brightness = converted->find("brightness"); brightness != converted->end()) {
        if (const std::optional<double> number = brightnessValue(*brightness)) {
            *brightness = std::max(*number, BrightnessValueTransformer::minimumBrightnessValue);
        }
    }
    Json kept = Json::object();
    for (const auto& [name, value] : converted->items()) {
        if (isValidLightsParameter(name, value)) {
            kept[name] = value;
        } else {
            logRemoved(name, value);
        }
    }
    return kept;
}

std::optional<Json> LightsParameters::convertTemperature(Json lights)
{
    const auto member = lights.find("temperature");
    if (member == lights.end()) {
        return lights;
    }
    std::optional<qint64> kelvin;
    if (member->is_number_integer() || member->is_number_unsigned()) {
        kelvin = JsonCoding::integralValue(*member);
    } else if (member->is_number_float()) {
        kelvin = roundedInteger(member->get<double>());
    } else if (member->is_string()) {
        kelvin = parsedInteger(JsonCoding::toQString(member->get<std::string>()));
        if (!kelvin) {
            return lights;
        }
    } else {
        LD_LOG(
            Error, JsonRpc,
            QStringLiteral("Invalid type of 'temperature' value: %1").arg(JsonCoding::toQString(member->type_name())));
        return std::nullopt;
    }
    const std::optional<qint64> mired =
        kelvin ? RoundedMiredToKelvinValueTransformer().convertKelvinToMired(*kelvin) : std::nullopt;
    if (!mired) {
        logRemoved("temperature", *member);
        lights.erase(member);
        return lights;
    }
    *member = *mired;
    return lights;
}

bool LightsParameters::isValidLightsParameter(const std::string& name, const Json& value)
{
    if (name == "on") {
        return value.is_boolean();
    }
    if (name == "brightness" || name == "saturation") {
        return BrightnessValueTransformer::isValueValid(numberVariant(value));
    }
    if (name == "hue") {
        return HueValueTransformer::isValueValid(numberVariant(value));
    }
    if (name == "temperature") {
        return ColorTemperatureValueTransformer::isValueValid(numberVariant(value));
    }
    if (name == "sceneId") {
        return value.is_string();
    }
    return false;
}
