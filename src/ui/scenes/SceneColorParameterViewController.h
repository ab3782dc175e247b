#pragma once

#include "ui/scenes/SceneParameterViewController.h"

class QToolButton;

// The editor of a "color" parameter: a circle of the colour that opens the colour editor, which writes the chosen
// colour into the light's working scene. The circle follows the edited scene's parameters.
class SceneColorParameterViewController final : public SceneParameterViewController {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneColorParameterViewController)

public:
    SceneColorParameterViewController(const SceneParameterConfig& config, const Context& context,
                                      QWidget* parent = nullptr);

    int preferredRowHeight() const override { return 32; }
    QToolButton* colorButton() const { return m_button; }
    // The colour shown: the scene's, else the parameter's default; none when neither is a colour.
    std::optional<QColor> color() const;

private:
    void refreshColorView();
    void showColorPopover();

    QToolButton* m_button;
};
