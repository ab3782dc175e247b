#include "ui/colorpicker/LumidockColorWell.h"

#include "ui/kit/ColorHue.h"
#include "ui/kit/NamedColors.h"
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
    // Outlined as a favourite colour is, so that a colour close to the window's (white on the light theme) still
    // shows its edge.
    const QColor outline = NamedColors::color(QStringLiteral("favoriteColorOutline"), palette());
    if (outline.isValid()) {
        painter.setPen(isEnabled() ? outline : SliderGradient::disabled(outline));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
}

void LumidockColorWell::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}
