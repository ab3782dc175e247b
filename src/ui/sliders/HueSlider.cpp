/*
 * Gives the hue slider its cell and shows its value in degrees with one decimal, or nothing when
 * conversion fails.
 */
#include "ui/sliders/HueSlider.h"

#include "ui/kit/UiText.h"
#include "ui/sliders/HueSliderCell.h"

HueSlider::HueSlider(QWidget* parent) : TooltipSlider(std::make_unique<HueSliderCell>(), parent) {}

QString HueSlider::tooltipValue() const
{
    const auto degrees = lightValue(QStringLiteral("ALDHueValueTransformer"));
    return degrees ? UiText::number(*degrees, 1) + QChar(0x00B0) : QString();
}
