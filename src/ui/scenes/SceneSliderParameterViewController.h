#pragma once

#include "ui/scenes/SceneParameterViewController.h"

class IntegerSlider;
class QLabel;

// The editor of an "int" parameter: a slider over the parameter's range with the value in its unit beside it and the
// parameter's explanation under it. A drag plays every step on the light and keeps it in the favourites, which are
// written once, when the knob is let go; a key or a screen reader's change is written at once.
class SceneSliderParameterViewController final : public SceneParameterViewController {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneSliderParameterViewController)

public:
    SceneSliderParameterViewController(const SceneParameterConfig& config, const Context& context,
                                       QWidget* parent = nullptr);

    // 40 with an explanation under the slider, else 24.
    int preferredRowHeight() const override;
    void update(const std::optional<SceneValue>& value) override;

    IntegerSlider* slider() const { return m_slider; }
    // The value with the parameter's unit: "42", "0.5s", "2s".
    QString valueString() const;

private:
    void sliderAction();

    IntegerSlider* m_slider;
    QLabel* m_valueLabel;
};
