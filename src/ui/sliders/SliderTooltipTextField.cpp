/*
 * Paints the plate, the shadow and the text itself, without QLabel's own painting, so that one
 * opacity fades them together. configureAppearance() must come before the first size is asked for,
 * since the size is measured in the label's font and is kept as a minimum from then on.
 */
#include "ui/sliders/SliderTooltipTextField.h"

#include "ui/sliders/TooltipSlider.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int contentPadding = 6;
constexpr double cornerRadius = 3.0;
constexpr float plateOpacity = 0.9f;
constexpr float shadowOpacity = 0.45f;

} // namespace

SliderTooltipTextField::SliderTooltipTextField(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // The label floats over other widgets while a drag goes on, so mouse events pass through it to
    // what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SliderTooltipTextField::configureAppearance()
{
    setFont(TooltipSlider::smallSystemFont());
    setAlignment(Qt::AlignCenter);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
}

QSize SliderTooltipTextField::sizeHint() const
{
    const QSize text = QFontMetrics(font()).size(Qt::TextSingleLine, this->text());
    // A text of 30 by 12 asks for 36 by 18; a later one 24 wide still gets 36.
    m_maxContentSize = QSize(std::max(m_maxContentSize.width(), text.width() + contentPadding),
                             std::max(m_maxContentSize.height(), text.height() + contentPadding));
    return m_maxContentSize;
}

void SliderTooltipTextField::setOpacity(double opacity)
{
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    update();
}

void SliderTooltipTextField::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // This multiplies each colour's own alpha: at 0.5 the plate's 0.9 is drawn as 0.45.
    painter.setOpacity(m_opacity);
    // The shadow falls one point below the plate, inside the label's bounds.
    const QRectF plate = QRectF(rect()).adjusted(0.0, 0.0, 0.0, -1.0);
    QColor shadow = Qt::black;
    shadow.setAlphaF(shadowOpacity);
    QColor white = Qt::white;
    white.setAlphaF(plateOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawRoundedRect(plate.translated(0.0, 1.0), cornerRadius, cornerRadius);
    painter.setBrush(white);
    painter.drawRoundedRect(plate, cornerRadius, cornerRadius);

    const QColor textColour = palette().color(QPalette::WindowText);
    painter.setPen(textColour.isValid() ? textColour : QColor(Qt::black));
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const QSizeF textSize = metrics.size(Qt::TextSingleLine, text());
    // Centred, then rounded down so that the text starts on a whole point.
    const QPointF origin(std::floor((width() - textSize.width()) / 2.0),
                         std::floor((height() - textSize.height()) / 2.0));
    painter.drawText(QRectF(origin, textSize), Qt::AlignLeft | Qt::AlignTop, text());
}
