#pragma once

#include <QColor>
#include <QString>

#include <optional>

// Helpers on QColor shared by the light values, the favourites, the colour pickers, the light rows and the scene
// editor. Light units: hue in degrees (1 to 360), saturation and brightness in percent (0 to 100); they become
// colour fractions through the same value transformers that the sliders use.
class ColourHelpers final {
public:
    ColourHelpers() = delete;

    // The maker's blue, #204CFE: the colour of the first step of a new scene.
    static QColor velbrinBlue();

    // "#RRGGBB" with upper-case digits, each component times 255 rounded half away from zero; alpha is dropped.
    // This is the form in which favourite colours are stored.
    static QString hexString(const QColor& colour);

    // An opaque colour from exactly "#" and six hexadecimal digits (either case); nothing for any other text.
    static std::optional<QColor> fromHexString(const QString& text);

    // The colour of a light's hue, saturation and brightness, opaque. Without useBrightness the colour is at full
    // brightness whatever the brightness given. Values outside the lights' ranges count as 0 (a hue of 0 is red,
    // as is 360).
    static std::optional<QColor> fromVelbrinHsb(double hue, double saturation, double brightness, bool useBrightness);

    // Whether the colour is close enough to the lights' white to be shown as a colour temperature: a hue of 38 to
    // 42 or 198 to 202 degrees, or a saturation below 10 % with a hue of 28 to 42, above 359, at most 1, or 198 to
    // 212 degrees.
    static bool isColorDisplayableAsTemperature(const QColor& colour);

    // True when red, green and blue each differ by less than 0.01; alpha is not compared. False without a colour.
    static bool isSimilarTo(const QColor& colour, const std::optional<QColor>& other);

    // The colour's hue, saturation and alpha with the brightness min(brightness, 1); a colour cannot be darker than
    // black, so a negative brightness gives brightness 0.
    static QColor colorWithBrightness(const QColor& colour, double brightness);
};
