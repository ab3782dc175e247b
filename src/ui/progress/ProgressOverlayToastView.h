#pragma once

#include "ui/progress/ProgressOverlayBackgroundView.h"

#include <QColor>

// The dark rounded plate in the middle of the progress overlay that carries its title; transparent outside the
// rounded rectangle, and like the overlay it swallows the mouse.
class ProgressOverlayToastView final : public ProgressOverlayBackgroundView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressOverlayToastView)

public:
    static constexpr double cornerRadius = 20.0;

    explicit ProgressOverlayToastView(QWidget* parent = nullptr);
    ~ProgressOverlayToastView() override;

    // Dark grey, 90 % opaque.
    static QColor plateColor();

protected:
    void paintEvent(QPaintEvent* event) override;
};
