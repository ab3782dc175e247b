#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QTabWidget>

#include <optional>

// The tab view of the scene editor's parameter area: instead of the style's frame it draws a background colour,
// when set, and thin lines along its four edges in the line colour, when set.
class SceneParametersTabView final : public QTabWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneParametersTabView)

public:
    explicit SceneParametersTabView(QWidget* parent = nullptr);
    ~SceneParametersTabView() override;

    const std::optional<QColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const std::optional<QColor>& colour);
    const std::optional<QColor>& lineColor() const { return m_lineColor; }
    void setLineColor(const std::optional<QColor>& colour);

    // The four edge lines of the bounds on the half-pixel grid: bottom and top reach the edges of the bounds, right
    // and left stop half a point short of them.
    static QList<QLineF> edgeLines(const QRectF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_backgroundColor;
    std::optional<QColor> m_lineColor;
};
