#pragma once

#include <QLabel>
#include <QPoint>

#include <optional>

// An image that moves its window when dragged, like the window's title bar: the window manager moves the window
// where it can; elsewhere the window follows the pointer itself.
class LumidockImageView final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LumidockImageView)

public:
    explicit LumidockImageView(QWidget* parent = nullptr);
    ~LumidockImageView() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where the window stood and where the pointer was pressed, while this view moves the window itself.
    struct Drag {
        QPoint windowPosition;
        QPoint pressPosition;
    };
    std::optional<Drag> m_drag;
};
