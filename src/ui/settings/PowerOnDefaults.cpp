/*
 * Derives colours from what a light stores for its next start: one for the brightness track and
 * one that shows a picked colour as the light will keep it. Both use the light's hue, saturation
 * and brightness components, and both cope with values that have no colour.
 */
#include "ui/settings/PowerOnDefaults.h"

#include "devices/light/LightDevice.h"
#include "devices/products/ProductFamilies.h"
#include "foundation/colour/ColourHelpers.h"
#include "foundation/lightvalues/LightColour.h"
#include "foundation/transformers/ColorTemperatureValueTransformer.h"
#include "ui/sliders/TooltipSlider.h"

QColor PowerOnDefaults::brightnessColor(const LightDevice* light, const TooltipSlider* temperatureSlider)
{
    const LightSettings* settings = light != nullptr ? light->currentLightSettings() : nullptr;
    if (settings == nullptr) {
        return Qt::white;
    }
    // Without a slider there is nothing to draw the white from, so the check goes on to the next
    // case.
    if (temperatureSlider != nullptr && isAnyVantorDevice(*light)) {
        // The stored temperature becomes a slider position first, because the knob colour is
        // looked up by position.
        const std::optional<double> position = ValueTransformer::floatingValue(
            ColorTemperatureValueTransformer().transformedValue(QVariant::fromValue(settings->powerOnTemperature())));
        return position ? temperatureSlider->cell().knobColor(*position) : QColor(Qt::white);
    }
    if (isAnyStranoDevice(*light)) {
        return ColourHelpers::fromVelbrinHsb(settings->powerOnHue(), settings->powerOnSaturation(),
                                             settings->powerOnBrightness(), true)
            .value_or(QColor(Qt::white));
    }
    return Qt::white;
}

std::optional<QColor> PowerOnDefaults::storedColor(const QColor& colour)
{
    const std::optional<LightColour> stored = LightColour::fromColour(colour);
    if (!stored) {
        return std::nullopt;
    }
    return ColourHelpers::fromVelbrinHsb(stored->hue, stored->saturation, stored->brightness, true);
}
