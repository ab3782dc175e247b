/*
 * Gives the temperature slider its cell and words its tooltip, converting in two steps: the
 * slider's position to mired, then mired to rounded kelvin. If either step yields nothing, the
 * tooltip is empty.
 */
#include "ui/sliders/ColorTemperatureSlider.h"

#include "foundation/transformers/ValueTransformer.h"
#include "foundation/transformers/ValueTransformerRegistry.h"
#include "ui/sliders/ColorTemperatureSliderCell.h"

ColorTemperatureSlider::ColorTemperatureSlider(QWidget* parent)
    : TooltipSlider(std::make_unique<ColorTemperatureSliderCell>(), parent)
{
}

QString ColorTemperatureSlider::tooltipValue() const
{
    const auto mired = lightValue(QStringLiteral("ALDColorTemperatureValueTransformer"));
    const ValueTransformer* toKelvin =
        ValueTransformerRegistry::transformer(QStringLiteral("ALDPRoundedMiredToKelvinValueTransformer"));
    if (!mired || toKelvin == nullptr) {
        return {};
    }
    // The cast drops any fraction of the mired value before the conversion; 244 mired is about
    // 4098 kelvin and shows as "4100K".
    const auto kelvin = ValueTransformer::integerValue(toKelvin->transformedValue(static_cast<qint64>(*mired)));
    return kelvin ? QStringLiteral("%1K").arg(*kelvin) : QString();
}
