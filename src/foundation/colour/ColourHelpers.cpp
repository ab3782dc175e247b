#include "foundation/colour/ColourHelpers.h"

#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/HueValueTransformer.h"
#include "foundation/transformers/SaturationValueTransformer.h"

#include <QRgba64>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double componentMaximum = 65535.0;

// QColor keeps each component as a 16-bit integer, so "less than 0.01 apart" is judged on that grid: 0.01 is
// 655.35 steps, and colours built 0.01 apart land 655 steps apart, which must not count as similar.
constexpr int similarityLimit = 655;

std::array<int, 3> rgbComponents(const QColor& colour)
{
    const QRgba64 rgb = colour.rgba64();
    return {rgb.red(), rgb.green(), rgb.blue()};
}

int hexDigit(QChar character)
{
    const char16_t c = character.unicode();
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// The byte written as two hexadecimal digits at the position; nothing when either is not a digit.
std::optional<int> hexByte(const QString& text, qsizetype position)
{
    const int high = hexDigit(text.at(position));
    const int low = hexDigit(text.at(position + 1));
    if (high < 0 || low < 0) {
        return std::nullopt;
    }
    return high * 16 + low;
}

std::optional<double> fraction(const ValueTransformer& transformer, double value)
{
    return ValueTransformer::floatingValue(transformer.transformedValue(value));
}

} // namespace

QColor ColourHelpers::velbrinBlue()
{
    return QColor::fromRgb(32, 76, 254);
}

QString ColourHelpers::hexString(const QColor& colour)
{
    QString text = QStringLiteral("#");
    for (const int component : rgbComponents(colour)) {
        const long byte = std::lround(component / componentMaximum * 255.0);
        text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

std::optional<QColor> ColourHelpers::fromHexString(const QString& text)
{
    if (text.size() != 7 || text.at(0) != QLatin1Char('#')) {
        return std::nullopt;
    }
    const std::optional<int> red = hexByte(text, 1);
    const std::optional<int> green = hexByte(text, 3);
    const std::optional<int> blue = hexByte(text, 5);
    if (!red || !green || !blue) {
        return std::nullopt;
    }
    return QColor::fromRgb(*red, *green, *blue);
}

std::optional<QColor> ColourHelpers::fromVelbrinHsb(double hue, double saturation, double brightness,
                                                    bool useBrightness)
{
    const std::optional<double> hueFraction = fraction(HueValueTransformer(), hue);
    const std::optional<double> saturationFraction = fraction(SaturationValueTransformer(), saturation);
    const std::optional<double> brightnessFraction =
        useBrightness ? fraction(BrightnessValueTransformer(), brightness) : std::optional<double>(1.0);
    if (!hueFraction || !saturationFraction || !brightnessFraction) {
        return std::nullopt;
    }
    return QColor::fromHsvF(static_cast<float>(*hueFraction), static_cast<float>(*saturationFraction),
                            static_cast<float>(*brightnessFraction));
}

bool ColourHelpers::isColorDisplayableAsTemperature(const QColor& colour)
{
    const QColor hsv = colour.toHsv();
    // QColor keeps the hue in hundredths of a degree but hands it out as a float fraction; reading it back on that
    // grid keeps 42 degrees at 42 rather than a hair above. Grey has no hue in QColor (-1); it counts as hue 0.
    const double hue = std::max(0.0, std::round(static_cast<double>(hsv.hsvHueF()) * 36000.0) / 100.0);
    const double saturation = static_cast<double>(hsv.hsvSaturationF()) * 100.0;
    const auto within = [hue](double low, double high) { return hue >= low && hue <= high; };
    if (within(38, 42) || within(198, 202)) {
        return true;
    }
    return saturation < 10 && (within(28, 42) || hue > 359 || hue <= 1 || within(198, 212));
}

bool ColourHelpers::isSimilarTo(const QColor& colour, const std::optional<QColor>& other)
{
    if (!other) {
        return false;
    }
    const std::array<int, 3> mine = rgbComponents(colour);
    const std::array<int, 3> theirs = rgbComponents(*other);
    for (std::size_t i = 0; i < mine.size(); ++i) {
        if (std::abs(mine.at(i) - theirs.at(i)) >= similarityLimit) {
            return false;
        }
    }
    return true;
}

QColor ColourHelpers::colorWithBrightness(const QColor& colour, double brightness)
{
    const QColor hsv = colour.toHsv();
    const double value = std::clamp(brightness, 0.0, 1.0);
    return QColor::fromHsvF(hsv.hsvHueF(), hsv.hsvSaturationF(), static_cast<float>(value), hsv.alphaF());
}
