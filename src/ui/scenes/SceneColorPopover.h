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
// clicks elsewhere and deletes itself then.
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

private:
    ColorSelectionViewController* m_selection;
};
