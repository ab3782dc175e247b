/*
 * Shows a single colour parameter as a round swatch on a button and opens the colour editor on a
 * click. Nothing here writes the scene: the popup receives the light and the parameter's config,
 * and the button is redrawn from the scene when sceneParametersChanged arrives.
 */
#include "ui/scenes/SceneColorParameterViewController.h"

#include "foundation/colour/ColourHelpers.h"
#include "foundation/lightvalues/LightScene.h"
#include "scenes/parameters/SceneParameterValues.h"
#include "ui/colors/ColorSelectionViewController.h"
#include "ui/scenes/SceneColorPopover.h"

#include <QHBoxLayout>
#include <QToolButton>

SceneColorParameterViewController::SceneColorParameterViewController(const SceneParameterConfig& config,
                                                                     const Context& context, QWidget* parent)
    : SceneParameterViewController(config, context, parent), m_button(new QToolButton)
{
    m_button->setIconSize(QSize(28, 28));
    m_button->setAutoRaise(true);
    m_button->setAccessibleName(config.title());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    layout->addStretch();
    connect(m_button, &QToolButton::clicked, this, &SceneColorParameterViewController::showColorPopover);
    if (LightScene* edited = scene()) {
        connect(edited, &LightScene::sceneParametersChanged, this,
                &SceneColorParameterViewController::refreshColorView);
    }
    // Draws the initial state; without a scene there is nothing to connect to, and the button
    // keeps the empty ring.
    refreshColorView();
}

std::optional<QColor> SceneColorParameterViewController::color() const
{
    const LightScene* edited = scene();
    const std::optional<QString> text =
        edited != nullptr ? SceneParameterValues::parameterValue<QString>(*edited, config()) : std::nullopt;
    return text ? ColourHelpers::fromHexString(*text) : std::nullopt;
}

void SceneColorParameterViewController::refreshColorView()
{
    m_button->setIcon(SceneColorPopover::swatch(color()));
}

void SceneColorParameterViewController::showColorPopover()
{
    if (device() == nullptr || context().services == nullptr) {
        return;
    }
    // The index notFound stands for a parameter that is one colour, not a list. The pointer is not
    // kept, because the popup deletes itself after closing.
    auto* popover = new SceneColorPopover(*context().services, *device(), ColorSelectionViewController::notFound,
                                          config(), window());
    popover->showBelow(*m_button);
}
