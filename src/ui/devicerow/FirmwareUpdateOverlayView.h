#pragma once

#include "ui/kit/BackgroundView.h"

class QLabel;
class QPushButton;

// The notice laid over a light row while the light needs an important firmware update: a warning image, a text and
// the button that opens the light's settings and starts the update. It covers the whole row, so the row's own
// controls cannot be reached under it; the row follows its size.
class FirmwareUpdateOverlayView final : public BackgroundView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirmwareUpdateOverlayView)

public:
    explicit FirmwareUpdateOverlayView(QWidget* parent = nullptr);

    QLabel* imageView() const { return m_imageView; }
    QLabel* label() const { return m_label; }
    QPushButton* button() const { return m_button; }

private:
    QLabel* m_imageView;
    QLabel* m_label;
    QPushButton* m_button;
};
