/*
 * Shows a scene's colour steps, duration, speed and transition type, and turns user input into
 * changes of the light's own scene. Two scenes are involved: m_shown is read to fill the controls,
 * while changeWorkingScene copies, changes and stores the scene the light currently holds. Edits
 * made by this class pass through that one method, and refresh runs again when m_shown signals a
 * change. As refresh sets the controls itself, its updates must not pass for user input, hence the
 * blocked slider and the popups' activated signal. Until edit() supplies a light and a scene, the
 * controls stay disabled.
 */
#include "ui/scenes/SceneElementEditor.h"

#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "ui/presentation/DeletionConfirmations.h"
#include "ui/presentation/ScenePresentation.h"
#include "ui/scenes/SceneColorPopover.h"
#include "ui/scenes/SceneColorSlots.h"
#include "ui/sliders/IntegerSlider.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int minimumDurationSeconds = 1;
constexpr int maximumDurationSeconds = 60;

} // namespace

SceneElementEditor::SceneElementEditor(const SceneEditorServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_slots(new SceneColorSlots(LightScene::maxSceneColors)),
      m_durationSlider(new IntegerSlider), m_durationLabel(new QLabel), m_speedPopup(new QComboBox),
      m_typePopup(new QComboBox), m_typeRow(new QWidget)
{
    m_slots->setAccessibleName(tr("Scene Colors"));
    m_durationSlider->setRange(minimumDurationSeconds, maximumDurationSeconds);
    m_durationSlider->setAccessibleName(tr("Duration"));
    m_durationSlider->setValueText([](int seconds) { return QStringLiteral("%1s").arg(seconds); });
    m_durationLabel->setMinimumWidth(40);
    // The item data holds the milliseconds, so speedDidChange and refresh work with values and do
    // not depend on the order of the items.
    for (SceneElement::TransitionSpeed speed : SceneElement::allTransitionSpeeds) {
        m_speedPopup->addItem(SceneElement::localizedName(speed), static_cast<int>(SceneElement::transitionMs(speed)));
    }
    m_speedPopup->setAccessibleName(tr("Transition Speed"));
    for (LightScene::TransitionType type :
         {LightScene::TransitionType::Crossfade, LightScene::TransitionType::Breathing}) {
        m_typePopup->addItem(LightScene::localizedName(type), static_cast<int>(type));
    }
    m_typePopup->setAccessibleName(tr("Transition Type"));

    auto* durationRow = new QHBoxLayout;
    durationRow->addWidget(m_durationSlider, 1);
    durationRow->addWidget(m_durationLabel);
    auto* typeLayout = new QHBoxLayout(m_typeRow);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->addWidget(new QLabel(tr("Transition Type:")));
    typeLayout->addWidget(m_typePopup, 1);
    auto* form = new QFormLayout;
    form->addRow(tr("Duration:"), durationRow);
    form->addRow(tr("Transition:"), m_speedPopup);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_slots);
    layout->addLayout(form);
    layout->addWidget(m_typeRow);
    layout->addStretch();
    // Matches the initial m_typeRowHidden; the two are changed together in
    // setTransitionTypeRowHidden.
    m_typeRow->setVisible(false);

    connect(m_slots, &SceneColorSlots::colorClicked, this, &SceneElementEditor::showColorPopover);
    connect(m_slots, &SceneColorSlots::addClicked, this, &SceneElementEditor::addColor);
    connect(m_slots, &SceneColorSlots::deleteRequested, this, &SceneElementEditor::deleteColor);
    connect(m_slots, &SceneColorSlots::colorMoved, this, &SceneElementEditor::moveColor);
    connect(m_durationSlider, &TooltipSlider::action, this, &SceneElementEditor::durationSliderAction);
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so refresh
    // can set both popups without storing the scene again.
    connect(m_speedPopup, &QComboBox::activated, this, &SceneElementEditor::speedDidChange);
    connect(m_typePopup, &QComboBox::activated, this, &SceneElementEditor::typeDidChange);
    refresh();
}

void SceneElementEditor::edit(LightDevice* light, LightScene* shown, FavoriteScenesManager* store)
{
    // Drops the connections to the previous scene, whose later changes would otherwise still
    // trigger refresh. It also keeps a repeated call with the same scene from connecting the
    // signals twice. A destroyed scene reads as null here and needs no disconnect.
    if (m_shown != nullptr) {
        disconnect(m_shown, nullptr, this, nullptr);
    }
    m_light = light;
    m_shown = shown;
    m_store = store;
    if (shown != nullptr) {
        connect(shown, &LightScene::sceneChanged, this, &SceneElementEditor::refresh);
        connect(shown, &LightScene::durationMsChanged, this, &SceneElementEditor::refresh);
        connect(shown, &LightScene::transitionTypeChanged, this, &SceneElementEditor::refresh);
    }
    refresh();
}

void SceneElementEditor::setTransitionTypeRowHidden(bool hidden)
{
    m_typeRowHidden = hidden;
    m_typeRow->setVisible(!hidden);
}

bool SceneElementEditor::controlsScenes() const
{
    // The light is held by a QPointer, so this turns false when it is destroyed. Methods that
    // dereference m_light rely on this check first.
    return m_light != nullptr && m_light->sceneControl() != nullptr;
}

void SceneElementEditor::refresh()
{
    QList<std::optional<QColor>> colours;
    const bool editable = m_shown != nullptr && controlsScenes();
    if (m_shown != nullptr) {
        for (const SceneElement* step : m_shown->scene()) {
            colours.append(step->color(true));
        }
    }
    // The flag is true only above the minimum number of steps, the same limit deleteColor applies.
    // Without a scene the list is empty, which clears the slots.
    m_slots->setColors(colours, colours.size() > LightScene::minSceneColors);
    m_slots->setEnabled(editable);
    m_durationSlider->setEnabled(editable);
    m_speedPopup->setEnabled(editable);
    m_typePopup->setEnabled(editable);
    // The presentation below needs a scene, so the slider and popups keep their last values here
    // and are merely disabled.
    if (m_shown == nullptr) {
        m_durationLabel->clear();
        return;
    }
    ScenePresentation presentation(*m_shown);
    // Keeps setValue from emitting signals that could be taken for a user's move. The blocker
    // lasts to the end of the method.
    const QSignalBlocker sliderBlocker(m_durationSlider);
    m_durationSlider->setValue(static_cast<int>(presentation.duration()));
    m_durationLabel->setText(presentation.durationString());
    // findData returns -1 for a value without an item, which leaves the popup with no current item
    // instead of a wrong one.
    m_speedPopup->setCurrentIndex(m_speedPopup->findData(presentation.transitionSpeedInt()));
    m_typePopup->setCurrentIndex(m_typePopup->findData(m_shown->transitionTypeRawValue()));
}

// Runs change synchronously on a copy, so the callbacks may capture locals by reference. A
// callback cannot cancel: when it returns early, the unchanged copy is still saved and set.
// Nothing happens when the light is missing, has no scene control or holds no scene.
void SceneElementEditor::changeWorkingScene(const std::function<void(LightScene&)>& change)
{
    const LightValues* values = controlsScenes() ? m_light->currentLightValues() : nullptr;
    const LightScene* working = values != nullptr ? values->scene() : nullptr;
    if (working == nullptr) {
        return;
    }
    std::unique_ptr<LightScene> edited = working->copy();
    change(*edited);
    // Saving comes before setScene, because the move below leaves edited empty. Without a store
    // the light still gets the change.
    if (m_store != nullptr) {
        m_store->save(*edited);
    }
    m_light->setScene(std::move(edited));
}

void SceneElementEditor::addColor()
{
    // Remains -1 when there is no working scene or the scene is full, and then no popover opens.
    // With two steps, append makes the count 3 and the new step's index 2.
    qsizetype added = -1;
    changeWorkingScene([&added](LightScene& scene) {
        const QList<SceneElement*> steps = scene.scene();
        if (steps.size() >= LightScene::maxSceneColors) {
            return;
        }
        const std::optional<QColor> last = steps.isEmpty() ? std::nullopt : steps.last()->color(true);
        // The fallback covers both an empty scene and a last step that yields no colour.
        scene.append(last.value_or(QColor(0, 0, 255)));
        added = scene.count() - 1;
    });
    if (added >= 0) {
        showColorPopover(added);
    }
}

void SceneElementEditor::deleteColor(qsizetype index)
{
    // These checks come before the question, so the user is not asked about a deletion that could
    // not take place.
    if (m_shown == nullptr || index < 0 || index >= m_shown->count() ||
        m_shown->count() <= LightScene::minSceneColors || !controlsScenes()) {
        return;
    }
    if (!DeletionConfirmations(m_services.interface.alerts, m_services.interface.preferences, this)
             .confirmColorDeletion(true)) {
        return;
    }
    changeWorkingScene([index](LightScene& scene) {
        // The guard above counted the steps of m_shown, while this is a copy of the light's
        // working scene, so the minimum is checked again on the scene that is really changed.
        if (scene.count() > LightScene::minSceneColors) {
            scene.removeColor(index);
        }
    });
}

void SceneElementEditor::moveColor(qsizetype from, qsizetype to)
{
    // The reordered steps reach the strip as well as the favourites: the light plays what the editor shows.
    changeWorkingScene([from, to](LightScene& scene) {
        if (from < 0 || from >= scene.count() || to < 0) {
            return;
        }
        // moved() yields pointers to steps that still belong to the scene. Each is copied so that
        // setScene receives steps of its own and can replace the old ones.
        SceneElement::List steps;
        for (const SceneElement* step : SceneColorSlots::moved(scene.scene(), from, to)) {
            steps.push_back(step->copy());
        }
        scene.setScene(std::move(steps));
    });
}

void SceneElementEditor::showColorPopover(qsizetype index)
{
    // controlsScenes() comes first because m_light is dereferenced below. The index is checked
    // against the slot buttons, since the popover is placed under one of them.
    if (!controlsScenes() || index < 0 || index >= m_slots->slotButtons().size()) {
        return;
    }
    auto* popover = new SceneColorPopover(m_services, *m_light, index, std::nullopt, window());
    popover->showBelow(*m_slots->slotButtons()[index]);
}

void SceneElementEditor::durationSliderAction()
{
    // A drag writes the favourites once, when the slider is let go; the label follows the knob meanwhile.
    m_durationLabel->setText(m_durationSlider->tooltipValue());
    // With 5 seconds shown and a drag to 8, the calls during the drag stop here; the one after
    // release finds 8 != 5 and stores once. Letting go at 5 again stores nothing.
    if (m_durationSlider->isTracking() || m_shown == nullptr) {
        return;
    }
    const int seconds = m_durationSlider->value();
    if (seconds != static_cast<int>(ScenePresentation(*m_shown).duration())) {
        durationDidChange(seconds);
    }
}

void SceneElementEditor::durationDidChange(int seconds)
{
    changeWorkingScene([seconds](LightScene& scene) { ScenePresentation(scene).setDuration(seconds); });
}

void SceneElementEditor::speedDidChange(int item)
{
    // The signal passes the item's position in the popup; the milliseconds are in its data.
    const int milliseconds = m_speedPopup->itemData(item).toInt();
    changeWorkingScene(
        [milliseconds](LightScene& scene) { ScenePresentation(scene).setTransitionSpeedInt(milliseconds); });
}

void SceneElementEditor::typeDidChange(int item)
{
    // The data is the enum's integer value set in the constructor, which refresh looks up again
    // through transitionTypeRawValue().
    const int type = m_typePopup->itemData(item).toInt();
    changeWorkingScene([type](LightScene& scene) { scene.setTransitionTypeRawValue(type); });
}
