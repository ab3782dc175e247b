#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <array>
#include <optional>
#include <variant>

// A panel with an optional background colour and an optional line along each edge, each with its own colour and
// width; rows, tabs and overlays use it for their frames. An absent colour draws nothing; the defaults are the
// palette's control background and separator colour, read when drawn so that they follow a change of the palette,
// with 1-pixel lines. Setting a property repaints.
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

    // The colours as the view draws them now.
    std::optional<QColor> backgroundColor() const;
    void setBackgroundColor(const std::optional<QColor>& colour);
    std::optional<QColor> lineColor(Edge edge) const;
    void setLineColor(Edge edge, const std::optional<QColor>& colour);
    qreal lineWidth(Edge edge) const;
    void setLineWidth(Edge edge, qreal width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A colour of the view: none, a role of its palette (the defaults), or one of its own.
    using Fill = std::variant<std::monostate, QPalette::ColorRole, QColor>;

    static Fill fillOf(const std::optional<QColor>& colour);
    std::optional<QColor> colourOf(const Fill& fill) const;

    Fill m_background = QPalette::Base;
    std::array<Fill, 4> m_lineColours = {QPalette::Mid, QPalette::Mid, QPalette::Mid, QPalette::Mid};
    std::array<qreal, 4> m_lineWidths = {1, 1, 1, 1};
};
