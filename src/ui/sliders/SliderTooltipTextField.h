#pragma once

#include <QLabel>
#include <QSize>

// The floating value label of a slider: small black text on a nearly opaque white plate with a soft shadow. It
// only grows while it lives, so it does not jitter as the text changes; its opacity fades it in and out.
class SliderTooltipTextField final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SliderTooltipTextField)

public:
    explicit SliderTooltipTextField(const QString& text, QWidget* parent = nullptr);

    // Font, alignment and colours of the label.
    void configureAppearance();

    // The largest size asked for so far: the text's size plus 6 points each way.
    QSize sizeHint() const override;
    QSize maxContentSize() const { return m_maxContentSize; }

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable QSize m_maxContentSize;
    double m_opacity = 1.0;
};
