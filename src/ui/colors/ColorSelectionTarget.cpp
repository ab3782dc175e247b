/*
 * Reads and edits one colour of a light: its own, a scene step's or a scene parameter's. mode()
 * works out which on each call from the parameter config and the colour index. Edits of the
 * light's own colour call takeShownValues() and then the light's setters; step and parameter edits
 * go through editScene(), which changes a copy of the scene, hands it to the favourites and sets
 * it on the light. Favourites are looked up only in setLight(), so it has to be called again once
 * the serial number becomes known.
 */
#include "ui/colors/ColorSelectionTarget.h"

#include "devices/light/FavoriteScenesManager.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightSceneControl.h"
#include "foundation/colour/ColourHelpers.h"
#include "foundation/lightvalues/LightColour.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "foundation/logging/Logger.h"
#include "foundation/transformers/BrightnessValueTransformer.h"
#include "scenes/parameters/SceneParameterValues.h"

#include <algorithm>

namespace {

using ValueType = SceneParameterConfig::ValueType;

void logUnconvertibleColour(const char* operation)
{
    LD_LOG(Debug, UserInterface,
           QStringLiteral("could not convert to RGB color in %1").arg(QString::fromLatin1(operation)));
}

// A scene's colours take any brightness of the scale; the light's own range applies only to the light's brightness.
double withinPercent(double value)
{
    return std::clamp(value, BrightnessValueTransformer::minimumBrightnessValue,
                      BrightnessValueTransformer::maximumBrightnessValue);
}

} // namespace

LightDevice* ColorSelectionTarget::light() const
{
    return m_light;
}

void ColorSelectionTarget::setLight(LightDevice* light)
{
    m_light = light;
    // Cleared before the lookup, so that a light without scenes or serial number does not keep the
    // previous light's manager and have its scenes saved there.
    m_favoriteScenes = nullptr;
    // Only a light whose serial number is known has favourites.
    if (light != nullptr && light->supportsScenes() && light->currentAccessoryInfo() != nullptr) {
        m_favoriteScenes = FavoriteScenesManager::manager(light);
    }
}

void ColorSelectionTarget::setSceneParameterConfig(const std::optional<SceneParameterConfig>& config)
{
    // An empty config passes the check and ends parameter mode.
    if (config && !config->isColorParameter()) {
        qFatal("a colour selection edits only colour parameters, not \"%s\"", qUtf8Printable(config->name()));
    }
    m_sceneParameterConfig = config;
}

ColorSelectionTarget::Mode ColorSelectionTarget::mode() const
{
    // The parameter goes first because a colour list uses the index too, for its entry. Without a
    // parameter, any index but notFound means step mode, even one out of range; the bounds checks
    // of the step code then turn it away.
    if (m_sceneParameterConfig) {
        return Mode::parameter;
    }
    return m_colorIndex == notFound ? Mode::light : Mode::step;
}

const LightScene* ColorSelectionTarget::currentScene() const
{
    const LightValues* values = m_light ? m_light->currentLightValues() : nullptr;
    return values != nullptr ? values->scene() : nullptr;
}

const SceneElement* ColorSelectionTarget::currentStep() const
{
    const LightScene* scene = currentScene();
    // The index is kept while the scene may change, so it is checked at each use: with three
    // steps, 0 to 2 give a step, and -1 or 3 give null.
    if (scene == nullptr || m_colorIndex < 0 || m_colorIndex >= scene->count()) {
        return nullptr;
    }
    return scene->scene().at(m_colorIndex);
}

std::optional<QColor> ColorSelectionTarget::hueSaturationBasedColor() const
{
    switch (mode()) {
    case Mode::parameter:
        return sceneParameterColor();
    case Mode::step: {
        const SceneElement* step = currentStep();
        return step != nullptr ? step->color(true) : std::nullopt;
    }
    case Mode::light:
        break;
    }
    const LightValues* values = shownValues();
    // A scene or a white shows no colour of its own.
    if (values == nullptr || values->scene() != nullptr || values->temperatureBased()) {
        return std::nullopt;
    }
    return values->hueSaturationBasedColor(true);
}

void ColorSelectionTarget::setHueSaturationBasedColor(const QColor& colour, bool useBrightness)
{
    if (!m_light) {
        return;
    }
    if (!colour.isValid()) {
        logUnconvertibleColour("setHueSaturationBasedColor(_:useBrightness:)");
        return;
    }
    const QColor rgb = colour.toRgb();
    // Leaves before the conversion to the light's units: a parameter stores its colour as hex text
    // and has no use for them.
    if (mode() == Mode::parameter) {
        setSceneParameterColor(rgb);
        return;
    }
    const std::optional<LightColour> units = LightColour::fromColour(rgb);
    if (!units) {
        return;
    }
    if (mode() == Mode::step) {
        editScene([this, &units, useBrightness](LightScene& scene) {
            // Checked on the copy that is about to change. Returning false makes editScene()
            // discard that copy, so nothing is saved or sent to the light.
            if (m_colorIndex < 0 || m_colorIndex >= scene.count()) {
                return false;
            }
            SceneElement& step = *scene.scene().at(m_colorIndex);
            step.setHue(units->hue);
            step.setSaturation(units->saturation);
            // Otherwise the step keeps its brightness, and only hue and saturation change.
            if (useBrightness) {
                step.setBrightness(units->brightness);
            }
            return true;
        });
        return;
    }
    // Has to come before the new colour is written: it makes the confirmed colour the working one,
    // which afterwards could replace the new colour.
    takeShownValues();
    if (LightSceneControl* scenes = m_light->sceneControl()) {
        scenes->ensureColorMode(rgb);
    }
    // The light also leaves white mode: a colour written under a white would never show.
    m_light->setHueSaturationBasedColor(rgb, useBrightness);
}

std::optional<QColor> ColorSelectionTarget::sceneParameterColor() const
{
    const LightScene* scene = currentScene();
    if (scene == nullptr || !m_sceneParameterConfig) {
        return std::nullopt;
    }
    const SceneParameterConfig& config = *m_sceneParameterConfig;
    if (config.type() == ValueType::Color) {
        const std::optional<QString> text = SceneParameterValues::parameterValue<QString>(*scene, config);
        return text ? ColourHelpers::fromHexString(*text) : std::nullopt;
    }
    // The other kind of colour parameter holds a list, so here the index must name an existing
    // entry; notFound reads nothing.
    const std::optional<QStringList> texts = SceneParameterValues::parameterValue<QStringList>(*scene, config);
    if (!texts || m_colorIndex < 0 || m_colorIndex >= texts->size()) {
        return std::nullopt;
    }
    return ColourHelpers::fromHexString(texts->at(m_colorIndex));
}

void ColorSelectionTarget::setSceneParameterColor(const QColor& colour)
{
    if (!m_sceneParameterConfig || !colour.isValid()) {
        return;
    }
    const SceneParameterConfig& config = *m_sceneParameterConfig;
    const QString text = ColourHelpers::hexString(colour);
    // Capturing locals by reference works because editScene() runs the edit before it returns.
    editScene([this, &config, &text](LightScene& scene) {
        if (config.type() == ValueType::Color) {
            return SceneParameterValues::setParameterValue(scene, SceneValue(QVariant(text)), config);
        }
        std::optional<QStringList> texts = SceneParameterValues::parameterValue<QStringList>(scene, config);
        if (!texts) {
            // A parameter without a list starts one.
            texts = QStringList{text};
        } else if (m_colorIndex >= 0 && m_colorIndex < texts->size()) {
            (*texts)[m_colorIndex] = text;
        } else {
            // An existing list is never lengthened: with three entries, index 3 or -1 abandons the
            // edit.
            return false;
        }
        return SceneParameterValues::setParameterValue(scene, SceneValue(QVariant(*texts)), config);
    });
}

QColor ColorSelectionTarget::brightnessColor() const
{
    return hueSaturationBasedColor().value_or(QColor(Qt::white));
}

double ColorSelectionTarget::brightness() const
{
    switch (mode()) {
    case Mode::parameter: {
        const std::optional<QColor> colour = sceneParameterColor();
        if (!colour) {
            return 0.0;
        }
        // The colour's HSV value, 0 to 1, becomes percent here; setBrightness() divides by 100 on
        // the way back.
        return ValueTransformer::floatingValue(
                   BrightnessValueTransformer().reverseTransformedValue(static_cast<double>(colour->valueF())))
            .value_or(0.0);
    }
    case Mode::step: {
        const SceneElement* step = currentStep();
        return step != nullptr ? step->brightness() : 0.0;
    }
    case Mode::light:
        break;
    }
    const LightValues* values = shownValues();
    return values != nullptr ? values->brightness() : 0.0;
}

void ColorSelectionTarget::setBrightness(double brightness)
{
    if (!m_light) {
        return;
    }
    switch (mode()) {
    case Mode::parameter:
        // A parameter's brightness is part of its colour, so the colour is read, given the new
        // brightness (40 percent goes in as 0.4) and written back whole. Without a readable colour
        // there is nothing to change.
        if (const std::optional<QColor> colour = sceneParameterColor()) {
            setSceneParameterColor(ColourHelpers::colorWithBrightness(*colour, brightness / 100.0));
        }
        return;
    case Mode::step:
        editScene([this, brightness](LightScene& scene) {
            if (m_colorIndex < 0 || m_colorIndex >= scene.count()) {
                return false;
            }
            // Stored as given: stepBrightness() clamps its sum before it gets here.
            scene.scene().at(m_colorIndex)->setBrightness(brightness);
            return true;
        });
        return;
    case Mode::light:
        break;
    }
    takeShownValues();
    m_light->setBrightness(brightness);
}

void ColorSelectionTarget::decreaseBrightness()
{
    stepBrightness(-brightnessStep);
}

void ColorSelectionTarget::increaseBrightness()
{
    stepBrightness(brightnessStep);
}

void ColorSelectionTarget::stepBrightness(double change)
{
    if (!m_light) {
        return;
    }
    switch (mode()) {
    case Mode::parameter:
        // brightness() gives 0 for black and for a missing colour alike, so the colour itself is
        // tested.
        if (sceneParameterColor()) {
            setBrightness(withinPercent(brightness() + change));
        }
        return;
    case Mode::step:
        // A step takes any brightness; the light's range applies to the light's own.
        if (const SceneElement* step = currentStep()) {
            // At 95, a step up makes 105 and is held at 100; at 4, a step down makes -6 and is
            // held at 0.
            setBrightness(withinPercent(step->brightness() + change));
        }
        return;
    case Mode::light:
        break;
    }
    // Done before the working values are read, so that the change is added to the brightness the
    // light shows and not to that of a scene it has not taken.
    takeShownValues();
    if (const LightValues* values = m_light->currentLightValues()) {
        m_light->setBrightness(values->brightness() + change);
    }
}

// A true answer does not promise a light: parameter mode looks at nothing else, and light mode
// says true without values. The caller tests for the light itself.
bool ColorSelectionTarget::canChangeBrightness() const
{
    switch (mode()) {
    case Mode::parameter:
        return true;
    case Mode::step:
        return currentScene() != nullptr;
    case Mode::light:
        break;
    }
    const LightValues* values = shownValues();
    return values == nullptr || values->scene() == nullptr;
}

// When the confirmed values hold a scene too, the light already plays one, so the working values
// are returned and the light counts as showing a scene.
const LightValues* ColorSelectionTarget::shownValues() const
{
    if (!m_light) {
        return nullptr;
    }
    const LightValues* working = m_light->currentLightValues();
    const LightValues* confirmed = m_light->originalLightValues();
    // A scene picked in the scene list waits there for Activate (or is on its way to the light) while the light goes
    // on showing its colour: that colour is what is shown and edited here.
    if (working != nullptr && working->scene() != nullptr && confirmed != nullptr && confirmed->scene() == nullptr) {
        return confirmed;
    }
    return working;
}

void ColorSelectionTarget::takeShownValues()
{
    // The pointers differ only when shownValues() chose the confirmed values, so the scenes need
    // no second test here.
    if (m_light && shownValues() != m_light->currentLightValues()) {
        // The light's own colour is edited from what it shows: the scene it has not taken is dropped, as any colour
        // chosen instead of a scene drops it. Only the colour comes from what the light confirmed: another edit held
        // back with the scene (switched on from elsewhere meanwhile) goes out with this one.
        m_light->leaveSceneForConfirmedColour();
    }
}

// The edit callback returns whether the copy is to be kept. The light needs no test of its own, as
// currentScene() gives null without one.
void ColorSelectionTarget::editScene(const std::function<bool(LightScene& scene)>& edit)
{
    const LightScene* scene = currentScene();
    if (scene == nullptr) {
        return;
    }
    std::unique_ptr<LightScene> edited = scene->copy();
    if (!edit(*edited)) {
        return;
    }
    // Saved before the scene is set, because the move below leaves the pointer empty.
    if (m_favoriteScenes != nullptr) {
        m_favoriteScenes->save(*edited);
    }
    m_light->setScene(std::move(edited));
}

QColor ColorSelectionTarget::normalizedColor(const QColor& colour)
{
    if (!colour.isValid()) {
        logUnconvertibleColour("colorPicker(_:normalizeColor:)");
        return colour;
    }
    const QColor rgb = colour.toRgb();
    const std::optional<LightColour> units = LightColour::fromColour(rgb);
    if (!units) {
        return rgb;
    }
    // Going to the light's units and back drops what those units cannot hold. If either conversion
    // fails, the RGB form of the colour is returned.
    return ColourHelpers::fromVelbrinHsb(units->hue, units->saturation, units->brightness, true).value_or(rgb);
}
