/*
 * Writes the slider's value as a percentage after converting it with a named transformer: a
 * converted 55 reaches UiText::percent() as 0.55.
 */
#include "ui/sliders/SaturationSlider.h"

#include "ui/kit/UiText.h"
#include "ui/sliders/SaturationSliderCell.h"

SaturationSlider::SaturationSlider(QWidget* parent) : TooltipSlider(std::make_unique<SaturationSliderCell>(), parent) {}

QString SaturationSlider::tooltipValue() const
{
    const auto percent = lightValue(QStringLiteral("ALDSaturationValueTransformer"));
    return percent ? UiText::percent(*percent / 100.0) : QString();
}
