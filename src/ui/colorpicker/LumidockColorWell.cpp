#include "ui/colorpicker/LumidockColorWell.h"

#include "ui/kit/ColorHue.h"
#include "ui/sliders/SliderGradient.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int swatchInset = 2;

} // namespace

LumidockColorWell::LumidockColorWell(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tr("Current colour"));
}

void LumidockColorWell::setColor(const QColor& color)
{
    if (color == m_color) {
        return;
    }
    m_color = color;
    update();
    emit colorChanged(color);
}

QColor LumidockColorWell::displayColor() const
{
    if (!m_color.isValid()) {
        return m_color;
    }
    const QColor hsv = m_color.toHsv();
    return QColor::fromHsvF(static_cast<float>(ColorHue::fraction(hsv)), hsv.hsvSaturationF(), 1.0f, 1.0f);
}

void LumidockColorWell::paintEvent(QPaintEvent* event)
{
    // No colour shows as an empty swatch: filled, it would read as black.
    if (!m_color.isValid()) {
        return;
    }
    QPainter painter(this);
    const QRect swatch = rect().adjusted(swatchInset, swatchInset, -swatchInset, -swatchInset);
    // Faded, as the picker's field is, while the picker takes no colour.
    const QColor shown = displayColor();
    painter.fillRect(swatch.intersected(event->rect()),
                     isEnabled() || !shown.isValid() ? shown : SliderGradient::disabled(shown));
}

void LumidockColorWell::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}
