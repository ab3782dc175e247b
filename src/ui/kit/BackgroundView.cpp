/*
 * Paints a fill and up to four edge lines, with colours resolved at paint time. The setters store
 * a Fill or a width and ask for a repaint; paintEvent() reads them back through the public
 * getters, gathers them into a Lines and lets the static edgeLines() turn that into strokes. That
 * geometry has y growing upwards, so the painter is flipped before the lines are drawn.
 */
#include "ui/kit/BackgroundView.h"

#include <QPainter>
#include <QPalette>

#include <cmath>

namespace {

int indexOf(BackgroundView::Edge edge)
{
    return static_cast<int>(edge);
}

} // namespace

BackgroundView::BackgroundView(QWidget* parent) : QWidget(parent) {}

// Never yields a palette role, so setting a colour ends the default's following of the palette.
BackgroundView::Fill BackgroundView::fillOf(const std::optional<QColor>& colour)
{
    return colour ? Fill(*colour) : Fill();
}

std::optional<QColor> BackgroundView::colourOf(const Fill& fill) const
{
    if (const auto* role = std::get_if<QPalette::ColorRole>(&fill)) {
        // The Active group is read whatever the widget's state, so the colours stay the same in an
        // inactive window or a disabled view.
        return palette().color(QPalette::Active, *role);
    }
    if (const auto* colour = std::get_if<QColor>(&fill)) {
        return *colour;
    }
    return std::nullopt;
}

QList<BackgroundView::EdgeLine> BackgroundView::edgeLines(const QRectF& bounds, const Lines& lines)
{
    // Half-pixel positions put a 1-pixel line on one row of pixels instead of blurring it over two.
    const QRectF r(std::floor(bounds.x()) + 0.5, std::floor(bounds.y()) + 0.5, std::floor(bounds.width()),
                   std::floor(bounds.height() - 0.5));
    const qreal minX = r.left();
    const qreal maxX = r.right();
    const qreal minY = r.top();
    const qreal maxY = r.bottom();
    const auto wanted = [&lines](Edge edge) {
        // A width of 0 must be dropped here, as QPen would stroke it as a cosmetic 1-pixel line.
        return lines.colour[indexOf(edge)].has_value() && lines.width[indexOf(edge)] > 0;
    };
    const auto width = [&lines](Edge edge) { return lines.width[indexOf(edge)]; };

    QList<EdgeLine> result;
    if (wanted(Edge::Top)) {
        result.append({Edge::Top, QLineF(minX - 1, maxY, maxX + 1, maxY), width(Edge::Top)});
    }
    qreal shortened = 0;
    if (wanted(Edge::Bottom)) {
        result.append({Edge::Bottom, QLineF(minX - 1, minY, maxX + 1, minY), width(Edge::Bottom)});
        shortened = 0.5;
    }
    if (wanted(Edge::Right)) {
        // Unlike the height, the width was not reduced above, so 1 comes off here: for bounds 100
        // wide at x 0, maxX is 100.5 and the line lies at 99.5, the middle of the last column.
        result.append(
            {Edge::Right, QLineF(maxX - 1, maxY - shortened, maxX - 1, minY + shortened), width(Edge::Right)});
    }
    if (wanted(Edge::Left)) {
        result.append({Edge::Left, QLineF(minX, maxY - shortened, minX, minY + shortened), width(Edge::Left)});
    }
    return result;
}

std::optional<QColor> BackgroundView::backgroundColor() const
{
    return colourOf(m_background);
}

void BackgroundView::setBackgroundColor(const std::optional<QColor>& colour)
{
    m_background = fillOf(colour);
    update();
}

std::optional<QColor> BackgroundView::lineColor(Edge edge) const
{
    return colourOf(m_lineColours.at(indexOf(edge)));
}

void BackgroundView::setLineColor(Edge edge, const std::optional<QColor>& colour)
{
    m_lineColours.at(indexOf(edge)) = fillOf(colour);
    update();
}

qreal BackgroundView::lineWidth(Edge edge) const
{
    return m_lineWidths.at(indexOf(edge));
}

void BackgroundView::setLineWidth(Edge edge, qreal width)
{
    m_lineWidths.at(indexOf(edge)) = width;
    update();
}

void BackgroundView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    if (const std::optional<QColor> background = backgroundColor()) {
        painter.fillRect(rect(), *background);
    }
    Lines lines;
    for (const Edge edge : {Edge::Top, Edge::Bottom, Edge::Right, Edge::Left}) {
        lines.colour[indexOf(edge)] = lineColor(edge);
        lines.width[indexOf(edge)] = lineWidth(edge);
    }
    // The geometry counts y upwards from the bottom edge; the widget counts it downwards from the top.
    painter.translate(0, height());
    // With the translation this maps y to height() - y: at height 40 the top line's 39.5 lands on
    // 0.5, the first row.
    painter.scale(1, -1);
    for (const EdgeLine& line : edgeLines(QRectF(0, 0, width(), height()), lines)) {
        QPen pen(*lines.colour[indexOf(line.edge)], line.width);
        // The default square cap would lengthen each line by half its width, past the ends
        // edgeLines() chose.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(line.line);
    }
}
