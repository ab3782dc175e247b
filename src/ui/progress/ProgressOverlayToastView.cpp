/*
 * Paints a translucent grey rounded plate over the whole widget, using plateColor() for the fill
 * and leaving the corners unpainted.
 */
#include "ui/progress/ProgressOverlayToastView.h"

#include <QPainter>

namespace {

// A third of the way from black to white, the desktop's usual dark grey.
constexpr int darkGrey = 85;
constexpr double plateOpacity = 0.9;

} // namespace

ProgressOverlayToastView::ProgressOverlayToastView(QWidget* parent) : ProgressOverlayBackgroundView(parent) {}

ProgressOverlayToastView::~ProgressOverlayToastView() = default;

QColor ProgressOverlayToastView::plateColor()
{
    QColor colour(darkGrey, darkGrey, darkGrey);
    colour.setAlphaF(static_cast<float>(plateOpacity));
    return colour;
}

void ProgressOverlayToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen would centre its outline on the widget's edge, where the outer half is clipped.
    painter.setPen(Qt::NoPen);
    painter.setBrush(plateColor());
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}
