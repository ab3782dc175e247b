/*
 * Connects a row of colour slots with one colour list parameter of the edited scene. Clicks,
 * deletions and drags arrive as signals of SceneColorSlots; each edit reads the list afresh,
 * changes its own copy and hands the whole list to updateScene(). The edits do not touch the row
 * themselves: it is refilled when the scene reports sceneParametersChanged. No second copy of the
 * list is kept here that could drift from the scene.
 */
#include "ui/scenes/SceneColorListParameterViewController.h"

#include "foundation/colour/ColourHelpers.h"
#include "foundation/lightvalues/LightScene.h"
#include "scenes/parameters/SceneParameterValues.h"
#include "ui/scenes/SceneColorPopover.h"
#include "ui/scenes/SceneColorSlots.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>

// The slot count is fixed at construction: the parameter's maximum, cut to maxColorListElements,
// and no slots at all when the parameter gives none.
SceneColorListParameterViewController::SceneColorListParameterViewController(const SceneParameterConfig& config,
                                                                             const Context& context, QWidget* parent)
    : SceneParameterViewController(config, context, parent),
      m_slots(new SceneColorSlots(
          std::clamp<qint64>(config.max().value_or(0), 0, SceneParameterConfig::maxColorListElements)))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_slots);
    connect(m_slots, &SceneColorSlots::colorClicked, this, &SceneColorListParameterViewController::showColorPopover);
    connect(m_slots, &SceneColorSlots::addClicked, this, &SceneColorListParameterViewController::addColor);
    connect(m_slots, &SceneColorSlots::deleteRequested, this, &SceneColorListParameterViewController::deleteColor);
    connect(m_slots, &SceneColorSlots::colorMoved, this, &SceneColorListParameterViewController::moveColor);
    if (LightScene* edited = scene()) {
        connect(edited, &LightScene::sceneParametersChanged, this,
                &SceneColorListParameterViewController::refreshColorItems);
    }
    // The signal reports later changes only, so the first filling is done by hand; without a scene
    // it leaves the row with no colours.
    refreshColorItems();
}

QStringList SceneColorListParameterViewController::colorTexts() const
{
    LightScene* edited = scene();
    return edited != nullptr
               ? SceneParameterValues::parameterValue<QStringList>(*edited, config()).value_or(QStringList())
               : QStringList();
}

qint64 SceneColorListParameterViewController::minimumColors() const
{
    return config().min().value_or(1);
}

void SceneColorListParameterViewController::refreshColorItems()
{
    const QStringList texts = colorTexts();
    QList<std::optional<QColor>> colours;
    for (const QString& text : texts) {
        // Each text gets an entry, even one that yields no colour, so that slot indices and list
        // indices stay the same.
        colours.append(ColourHelpers::fromHexString(text));
    }
    // With a minimum of 1, two colours can be deleted but a single one cannot.
    m_slots->setColors(colours, minimumColors() < texts.size());
}

void SceneColorListParameterViewController::addColor()
{
    LightScene* edited = scene();
    QStringList texts = colorTexts();
    // The slots set the limit: once each of them shows a colour, there is no room for another.
    if (edited == nullptr || texts.size() >= m_slots->slotButtons().size()) {
        return;
    }
    const QList<SceneElement*> steps = edited->scene();
    // The new colour starts as that of the scene's last step, or as blue when there is no step or
    // it has no colour.
    const std::optional<QColor> last = steps.isEmpty() ? std::nullopt : steps.last()->color(true);
    texts.append(ColourHelpers::hexString(last.value_or(QColor(0, 0, 255))));
    updateScene(SceneValue(QVariant(texts)));
    // The popup addresses its colour by index, so the entry is written before the popup opens.
    // With three colours before, the new one is index 3.
    showColorPopover(texts.size() - 1);
}

void SceneColorListParameterViewController::deleteColor(qsizetype index)
{
    QStringList texts = colorTexts();
    // The minimum is tested here again because this method is public and can be called without
    // going through the slot's menu.
    if (index < 0 || index >= texts.size() || texts.size() <= minimumColors()) {
        return;
    }
    texts.removeAt(index);
    updateScene(SceneValue(QVariant(texts)));
}

void SceneColorListParameterViewController::moveColor(qsizetype from, qsizetype to)
{
    const QStringList texts = colorTexts();
    // Only the lower bound of the target matters, since SceneColorSlots::moved() appends when it
    // lies behind the rest.
    if (from < 0 || from >= texts.size() || to < 0) {
        return;
    }
    updateScene(SceneValue(QVariant(SceneColorSlots::moved(texts, from, to))));
}

void SceneColorListParameterViewController::showColorPopover(qsizetype index)
{
    const QList<QToolButton*>& buttons = m_slots->slotButtons();
    if (device() == nullptr || context().services == nullptr || index >= buttons.size()) {
        return;
    }
    auto* popover = new SceneColorPopover(*context().services, *device(), index, config(), window());
    popover->showBelow(*buttons[index]);
}
