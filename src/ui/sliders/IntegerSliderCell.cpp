/*
 * Runs between two theme colours, both from the palette's active group, so an inactive window does
 * not change them.
 */
#include "ui/sliders/IntegerSliderCell.h"

SliderGradient IntegerSliderCell::gradient(bool forKnob) const
{
    const QPalette colours = palette();
    return layoutGradient({colours.color(QPalette::Active, QPalette::Button).toRgb(),
                           colours.color(QPalette::Active, QPalette::Highlight).toRgb()},
                          forKnob, true);
}
