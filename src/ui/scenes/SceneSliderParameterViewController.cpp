#include "ui/scenes/SceneSliderParameterViewController.h"

#include "scenes/favorites/FavoriteScenesStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

int clampedToInt(qint64 value)
{
    return static_cast<int>(
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

SceneSliderParameterViewController::SceneSliderParameterViewController(const SceneParameterConfig& config,
                                                                       const Context& context, QWidget* parent)
    : SceneParameterViewController(config, context, parent), m_slider(new QSlider(Qt::Horizontal)),
      m_valueLabel(new QLabel)
{
    m_slider->setRange(clampedToInt(config.min().value_or(0)), clampedToInt(config.max().value_or(0)));
    m_slider->setAccessibleName(localizedTitle(config.title()));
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
    m_valueLabel->setText(valueString());
    connect(m_slider, &QSlider::valueChanged, this, &SceneSliderParameterViewController::sliderValueChanged);
    // A drag is written to the favourites once, when it ends.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        if (this->context().store != nullptr) {
            this->context().store->writeKept();
        }
    });
}

int SceneSliderParameterViewController::preferredRowHeight() const
{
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
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(clampedToInt(static_cast<qint64>(json.get<double>())));
        m_valueLabel->setText(valueString());
    }
}

QString SceneSliderParameterViewController::valueString() const
{
    return SceneParameterConfig::formatValue(m_slider->value(), config().unit());
}

void SceneSliderParameterViewController::sliderValueChanged(int value)
{
    m_valueLabel->setText(valueString());
    updateScene(SceneValue(Json(static_cast<qint64>(value))),
                m_slider->isSliderDown() ? Storage::keep : Storage::write);
}
