/*
 * Couples an integer slider with a label showing its value in the parameter's unit. update()
 * brings a scene value to the slider without signals, and sliderAction() takes the user's moves to
 * updateScene(). During a drag the steps are kept in memory, and the release of the mouse has the
 * store write them.
 */
#include "ui/scenes/SceneSliderParameterViewController.h"

#include "devices/light/FavoriteScenesManager.h"
#include "ui/sliders/IntegerSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// The config's numbers have 64 bits and the slider's are ints, so a limit of 3000000000 becomes
// 2147483647 instead of wrapping.
int clampedToInt(qint64 value)
{
    return static_cast<int>(
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

SceneSliderParameterViewController::SceneSliderParameterViewController(const SceneParameterConfig& config,
                                                                       const Context& context, QWidget* parent)
    : SceneParameterViewController(config, context, parent), m_slider(new IntegerSlider), m_valueLabel(new QLabel)
{
    // A missing limit counts as 0, so a config with just a maximum of 10 gives 0 to 10.
    m_slider->setRange(clampedToInt(config.min().value_or(0)), clampedToInt(config.max().value_or(0)));
    m_slider->setAccessibleName(localizedTitle(config.title()));
    // The unit is captured by value, since the slider keeps the function beyond this constructor.
    m_slider->setValueText(
        [unit = config.unit()](int value) { return SceneParameterConfig::formatValue(value, unit); });
    m_valueLabel->setMinimumWidth(40);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_slider, 1);
    row->addWidget(m_valueLabel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row);
    if (config.info() && !config.info()->isEmpty()) {
        auto* info = new QLabel(*config.info());
        info->setWordWrap(true);
        layout->addWidget(info);
    }
    // The label needs a text before the first update(), so it starts from the slider's initial
    // value.
    m_valueLabel->setText(valueString());
    connect(m_slider, &TooltipSlider::action, this, &SceneSliderParameterViewController::sliderAction);
}

int SceneSliderParameterViewController::preferredRowHeight() const
{
    // Must use the same condition as the constructor, or the row's height would not fit the
    // explanation label.
    return config().info() && !config().info()->isEmpty() ? 40 : 24;
}

void SceneSliderParameterViewController::update(const std::optional<SceneValue>& value)
{
    const std::optional<SceneValue> shown = value ? value : config().defaultValue();
    if (!shown) {
        return;
    }
    const Json& json = shown->value();
    if (json.is_number()) {
        // Blocked signals keep a value that is merely shown from coming back as an edit, which is
        // why the label is set by hand below.
        const QSignalBlocker blocker(m_slider);
        // The cast drops a fraction: 2.7 shows as 2.
        m_slider->setValue(clampedToInt(static_cast<qint64>(json.get<double>())));
        m_valueLabel->setText(valueString());
    }
}

QString SceneSliderParameterViewController::valueString() const
{
    return SceneParameterConfig::formatValue(m_slider->value(), config().unit());
}

void SceneSliderParameterViewController::sliderAction()
{
    // A drag is written to the favourites once, when it ends.
    if (m_slider->currentEvent() == TooltipSlider::EventKind::mouseUp) {
        // The moves before this event already put the value into the scene, so just the kept
        // favourites remain to be written.
        if (context().store != nullptr) {
            context().store->writeKept();
        }
        return;
    }
    m_valueLabel->setText(valueString());
    // While the knob is tracked the edit is kept in memory; a change outside a drag has no release
    // to wait for and is written at once.
    updateScene(SceneValue(Json(static_cast<qint64>(m_slider->value()))),
                m_slider->isTracking() ? Storage::keep : Storage::write);
}
