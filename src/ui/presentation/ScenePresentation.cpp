/*
 * Presents a scene's values in the units and types its views edit, converting on each read and
 * write. Setters write to the scene and emit nothing themselves; change signals come back through
 * the scene's own signals, connected in the constructor. Reads fall back to defaults when the
 * scene is gone.
 */
#include "ui/presentation/ScenePresentation.h"

#include "foundation/lightvalues/LightScene.h"
#include "foundation/transformers/DurationValueTransformer.h"
#include "ui/favorites/SceneArtwork.h"
#include "ui/presentation/SceneImage.h"

#include <array>
#include <cstdio>
#include <utility>

ScenePresentation::ScenePresentation(LightScene& scene, SceneArtwork* artwork, QObject* parent)
    : QObject(parent), m_scene(&scene), m_artwork(artwork)
{
    connect(&scene, &LightScene::durationMsChanged, this, &ScenePresentation::durationChanged);
    // New steps can alter the mean duration, the mean transition and the picture, so sceneChanged
    // feeds three signals.
    connect(&scene, &LightScene::sceneChanged, this, &ScenePresentation::durationChanged);
    connect(&scene, &LightScene::sceneChanged, this, &ScenePresentation::transitionSpeedIntChanged);
    connect(&scene, &LightScene::nameChanged, this, &ScenePresentation::nameForTableViewChanged);
    connect(&scene, &LightScene::sceneChanged, this, &ScenePresentation::sceneImageChanged);
    connect(&scene, &LightScene::sceneParametersChanged, this, &ScenePresentation::sceneImageChanged);
    if (artwork != nullptr) {
        connect(artwork, &SceneArtwork::artworkChanged, this, &ScenePresentation::sceneImageChanged);
    }
}

double ScenePresentation::duration() const
{
    if (!m_scene || m_scene->isEmpty()) {
        return DurationValueTransformer::defaultDurationValue;
    }
    // Fractions of a millisecond are dropped before the conversion to seconds; a failure in either
    // step gives the default.
    const std::optional<qint64> milliseconds = ValueTransformer::truncated(m_scene->durationMs());
    if (!milliseconds) {
        return DurationValueTransformer::defaultDurationValue;
    }
    const std::optional<double> seconds = ValueTransformer::floatingValue(
        DurationValueTransformer().reverseTransformedValue(QVariant::fromValue(*milliseconds)));
    return seconds.value_or(DurationValueTransformer::defaultDurationValue);
}

void ScenePresentation::setDuration(double seconds)
{
    if (!m_scene) {
        return;
    }
    // The transformer turns seconds into milliseconds; when it yields no number, the scene stays
    // untouched.
    const std::optional<double> milliseconds =
        ValueTransformer::floatingValue(DurationValueTransformer().transformedValue(seconds));
    if (milliseconds) {
        m_scene->setDurationMs(*milliseconds);
    }
}

QString ScenePresentation::durationString() const
{
    // Not translated: a number and the unit's symbol. The C library's rounding (halves to even, 2.5 reads "2s")
    // is the label's own.
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.0fs", duration());
    return QString::fromLatin1(text.data());
}

int ScenePresentation::transitionSpeedInt() const
{
    constexpr int medium = 1000;
    if (!m_scene || m_scene->isEmpty()) {
        return medium;
    }
    // The mean is in milliseconds, but the speeds are matched in seconds. Steps of 1000 and 5000
    // average 3000, and 3.0 matches no speed, so the medium value is returned.
    const double mean = LightScene::averageTransitionMs(std::as_const(*m_scene).scene());
    const std::optional<SceneElement::TransitionSpeed> speed = SceneElement::transitionSpeedFromRawValue(mean / 1000);
    return speed ? static_cast<int>(SceneElement::transitionMs(*speed)) : medium;
}

void ScenePresentation::setTransitionSpeedInt(int milliseconds)
{
    // Dividing by 1000.0 keeps the fraction: 1 ms becomes 0.001, where whole-number division would
    // give 0.
    const std::optional<SceneElement::TransitionSpeed> speed =
        SceneElement::transitionSpeedFromRawValue(milliseconds / 1000.0);
    if (m_scene && speed) {
        m_scene->setTransitionSpeed(*speed);
    }
}

QString ScenePresentation::nameForTableView() const
{
    return m_scene ? m_scene->name() : QString();
}

void ScenePresentation::setNameForTableView(const QString& name)
{
    if (!m_scene) {
        return;
    }
    m_scene->setName(name);
}

QIcon ScenePresentation::sceneImage() const
{
    // The artwork pointer is not guarded as the scene is, so it has to be valid at every read, or
    // null.
    return m_scene ? SceneImage::make(*m_scene, m_artwork) : QIcon();
}
