/*
 * Restricts the base slider to whole numbers: one tick mark stands on every integer of the range,
 * and the doubles the base holds are rounded to int on the way out.
 */
#include "ui/sliders/IntegerSlider.h"

#include "ui/sliders/IntegerSliderCell.h"

#include <algorithm>
#include <cmath>
#include <limits>

IntegerSlider::IntegerSlider(QWidget* parent) : TooltipSlider(std::make_unique<IntegerSliderCell>(), parent)
{
    setAllowsTickMarkValuesOnly(true);
    setRange(0, 0);
}

int IntegerSlider::minimum() const
{
    return static_cast<int>(std::lround(minValue()));
}

int IntegerSlider::maximum() const
{
    return static_cast<int>(std::lround(maxValue()));
}

void IntegerSlider::setRange(int minimum, int maximum)
{
    // A tick mark on every whole number: the knob stops only there, and an arrow key moves it by one.
    const qint64 count = static_cast<qint64>(std::max(minimum, maximum)) - minimum + 1;
    // A range of 0 to 10 gives 11 marks, so an arrow key moves by 10 / 10 = 1. The widest int
    // range holds more numbers than an int can count, hence the cap.
    setNumberOfTickMarks(static_cast<int>(std::min<qint64>(count, std::numeric_limits<int>::max())));
    TooltipSlider::setRange(minimum, std::max(minimum, maximum));
}

int IntegerSlider::value() const
{
    // Rounded, not cut, so a stored 6.9999999 reads as 7.
    return static_cast<int>(std::lround(doubleValue()));
}

void IntegerSlider::setValue(int value)
{
    setDoubleValue(value);
}

void IntegerSlider::setValueText(std::function<QString(int)> text)
{
    m_valueText = std::move(text);
}

QString IntegerSlider::tooltipValue() const
{
    return m_valueText ? m_valueText(value()) : QString::number(value());
}
