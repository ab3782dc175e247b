#pragma once

#include "scenes/parameters/SceneParameterConfig.h"
#include "ui/scenes/SceneEditorServices.h"

#include <QColor>
#include <QFrame>
#include <QIcon>

#include <optional>

class ColorSelectionViewController;
class LightDevice;

// The colour editor of the scene editor in a popup under the control that opened it: the colour selection of one
// colour of the light's working scene (a classic step, or a colour parameter's colour). It closes when the user
// clicks elsewhere and lets itself go then, through the modal session as the interface's windows go: the key that
// closed it may still be held for its window.
class SceneColorPopover final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SceneColorPopover)

public:
    // colorIndex: the step or list entry; ColorSelectionViewController::notFound for a single colour.
    SceneColorPopover(const SceneEditorServices& services, LightDevice& light, qsizetype colorIndex,
                      const std::optional<SceneParameterConfig>& config, QWidget* parent = nullptr);

    ColorSelectionViewController* colorSelection() const { return m_selection; }
    // A circle of the colour for the buttons that open the popup; an empty ring without one.
    static QIcon swatch(const std::optional<QColor>& colour);

    // Shows the popup under the widget.
    void showBelow(QWidget& anchor);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ColorSelectionViewController* m_selection;
};
