#pragma once

#include <QWidget>

// The layer of the progress overlay: it swallows the mouse, so that nothing under it can be clicked or dragged
// while a long operation runs on the light.
class ProgressOverlayBackgroundView : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressOverlayBackgroundView)

public:
    explicit ProgressOverlayBackgroundView(QWidget* parent = nullptr);
    ~ProgressOverlayBackgroundView() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};
