/*
 * Connects the brightness slider to its cell, which draws the track, and words its tooltip. The
 * base colour lives in the cell alone; it arrives through setBaseColor, called directly or by the
 * binding to another object's "brightnessColor". The slider has at most one such binding, since a
 * new one first ends the old.
 */
#include "ui/sliders/BrightnessSlider.h"

#include "ui/kit/UiText.h"
#include "ui/sliders/BrightnessSliderCell.h"

BrightnessSlider::BrightnessSlider(QWidget* parent) : BrightnessSlider(std::make_unique<BrightnessSliderCell>(), parent)
{
}

BrightnessSlider::BrightnessSlider(std::unique_ptr<BrightnessSliderCell> cell, QWidget* parent)
    : TooltipSlider(std::move(cell), parent), m_brightnessCell(static_cast<BrightnessSliderCell*>(&this->cell()))
{
}

BrightnessSlider::~BrightnessSlider()
{
    unbindBaseColor();
}

void BrightnessSlider::setLuxMode(bool luxMode)
{
    m_luxMode = luxMode;
}

QColor BrightnessSlider::baseColor() const
{
    return m_brightnessCell->baseColor.value_or(QColor());
}

void BrightnessSlider::setBaseColor(const QColor& color)
{
    m_brightnessCell->baseColor = color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    update();
}

void BrightnessSlider::bindBaseColor(QObject* object)
{
    static constexpr PropertyPath brightnessColor{"brightnessColor"};
    unbindBaseColor();
    m_baseColorBinding.observe(object, brightnessColor, this, &BrightnessSlider::setBaseColor);
}

void BrightnessSlider::unbindBaseColor()
{
    m_baseColorBinding.stop();
}

QString BrightnessSlider::tooltipValue() const
{
    if (m_luxMode) {
        // Lux mode shows the slider's value without conversion, rounded to a whole number: 399.6
        // reads "400 Lux".
        return QStringLiteral("%1 %2").arg(QString::number(doubleValue(), 'f', 0), tr("Lux", "lux value"));
    }
    const auto percent = lightValue(QStringLiteral("ALDBrightnessValueTransformer"));
    return percent ? UiText::percent(*percent / 100.0) : QString();
}
