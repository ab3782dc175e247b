#include "ui/sceneparameters/SceneParametersTabView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

SceneParametersTabView::SceneParametersTabView(QWidget* parent) : QTabWidget(parent) {}

SceneParametersTabView::~SceneParametersTabView() = default;

void SceneParametersTabView::setBackgroundColor(const std::optional<QColor>& colour)
{
    m_backgroundColor = colour;
    update();
}

void SceneParametersTabView::setLineColor(const std::optional<QColor>& colour)
{
    m_lineColor = colour;
    update();
}

QList<QLineF> SceneParametersTabView::edgeLines(const QRectF& bounds)
{
    // On the half-pixel grid a one-point line covers exactly one row or column of pixels.
    const QRectF r(std::floor(bounds.x()) + 0.5, std::floor(bounds.y()) + 0.5, std::floor(bounds.width()),
                   std::floor(bounds.height() - 0.5));
    // The horizontal lines run to the very edges (a point further would lie outside the view).
    const double left = std::max(r.left() - 1.0, bounds.left());
    const double right = std::min(r.right() + 1.0, bounds.right());
    return {
        QLineF(left, r.bottom(), right, r.bottom()),
        QLineF(left, r.top(), right, r.top()),
        QLineF(r.right() - 1.0, r.bottom() - 0.5, r.right() - 1.0, r.top() + 0.5),
        QLineF(r.left(), r.bottom() - 0.5, r.left(), r.top() + 0.5),
    };
}

void SceneParametersTabView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_backgroundColor) {
        painter.fillRect(rect(), *m_backgroundColor);
    }
    if (m_lineColor) {
        painter.setPen(QPen(*m_lineColor, 1.0));
        for (const QLineF& line : edgeLines(rect())) {
            painter.drawLine(line);
        }
    }
}
