#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <optional>

// A panel with an optional background colour and an optional line along each edge, each with its own colour and
// width; rows, tabs and overlays use it for their frames. An absent colour draws nothing; the defaults are the
// style's control background and a separator colour, with 1-pixel lines. Setting a property repaints.
class BackgroundView : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackgroundView)

public:
    enum class Edge { Top, Bottom, Right, Left };

    struct EdgeLine {
        Edge edge;
        QLineF line;
        qreal width;
    };

    struct Lines {
        std::optional<QColor> colour[4];
        qreal width[4] = {1, 1, 1, 1};
    };

    explicit BackgroundView(QWidget* parent = nullptr);

    // The lines to stroke for bounds given with y growing upwards (x, y the lower left corner), in the order they
    // are drawn (top, bottom, right, left). Each is snapped to the middle of a pixel: lines run 1 beyond the
    // rectangle at the top and bottom, and the sides stop half a pixel short of a bottom line drawn with them.
    static QList<EdgeLine> edgeLines(const QRectF& bounds, const Lines& lines);

    const std::optional<QColor>& backgroundColor() const { return m_background; }
    void setBackgroundColor(const std::optional<QColor>& colour);
    const std::optional<QColor>& lineColor(Edge edge) const;
    void setLineColor(Edge edge, const std::optional<QColor>& colour);
    qreal lineWidth(Edge edge) const;
    void setLineWidth(Edge edge, qreal width);

    static QColor defaultBackgroundColor();
    static QColor defaultLineColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_background;
    Lines m_lines;
};
