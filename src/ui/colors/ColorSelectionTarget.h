#pragma once

#include "scenes/parameters/SceneParameterConfig.h"

#include <QColor>
#include <QPointer>

#include <functional>
#include <optional>

class FavoriteScenesManager;
class LightDevice;
class LightScene;
class LightValues;
class SceneElement;

// The one colour a colour selection edits, and how: the light's own colour (light mode: no colour index, no
// parameter), one colour step of the light's classic scene (step mode: the step's index), or one colour of a
// parameter of the light's script scene (parameter mode: a "color" parameter, or the entry at the index of a
// "color_list" one). Reads give nothing (a brightness of 0) and writes do nothing without the light, its working
// values, its scene, or the step or entry in question.
//
// Every edit goes through the light's own edits into its working values, from which the light uploads it; the light
// holds its brightness within its range (the power supply's limit included). An edited scene is set on the light as
// a new copy, so that whoever follows the light's scene sees the change, and replaces its copy among the light's
// favourite scenes when it is one of them.
//
// The light's own colour is the one the light shows: a scene picked for a strip in its scene list but not taken by it
// yet (held back until Activate, or on its way) leaves the strip showing its colour, so that colour and brightness
// are read from the confirmed values meanwhile, and an edit of them drops the scene the strip has not taken. Main
// thread only.
class ColorSelectionTarget final {
public:
    enum class Mode { light, step, parameter };

    // No index: the light's colour, or a "color" parameter.
    static constexpr qsizetype notFound = -1;
    // The step of the brightness buttons, in percent.
    static constexpr double brightnessStep = 10.0;

    ColorSelectionTarget() = default;

    LightDevice* light() const;
    // Also looks up the light's favourite scenes.
    void setLight(LightDevice* light);
    // Where an edited scene is stored; none for a light without scenes or before its serial number is known.
    FavoriteScenesManager* favoriteScenesManager() const { return m_favoriteScenes; }
    qsizetype colorIndex() const { return m_colorIndex; }
    void setColorIndex(qsizetype index) { m_colorIndex = index; }
    const std::optional<SceneParameterConfig>& sceneParameterConfig() const { return m_sceneParameterConfig; }
    // Only a "color" or "color_list" parameter: anything else is a fault of the caller, which ends the program.
    void setSceneParameterConfig(const std::optional<SceneParameterConfig>& config);
    Mode mode() const;

    // The edited colour with its brightness; nothing for a light that shows a scene or a white, or without it.
    std::optional<QColor> hueSaturationBasedColor() const;
    // The colour's hue and saturation, and with useBrightness its brightness (a parameter always takes the whole
    // colour). A strip that plays a scene leaves it for the colour; a light in white mode leaves white mode.
    void setHueSaturationBasedColor(const QColor& colour, bool useBrightness);
    // The colour of the edited parameter: its value in the light's scene, else its default.
    std::optional<QColor> sceneParameterColor() const;
    void setSceneParameterColor(const QColor& colour);
    // What the brightness slider tints its track with: the edited colour, else white.
    QColor brightnessColor() const;

    // In percent of the light's scale.
    double brightness() const;
    // The light's own brightness is held within the light's range, as its step buttons hold it.
    void setBrightness(double brightness);
    // Ten points down or up: a scene's colour within 0 to 100, the light's own brightness within the light's range.
    void decreaseBrightness();
    void increaseBrightness();
    // False only for a light that shows a scene (light mode) or has none (step mode).
    bool canChangeBrightness() const;

    // The colour the light would show for this one: its hue in whole degrees, saturation and brightness in whole
    // percent. A colour without that form stays as it is.
    static QColor normalizedColor(const QColor& colour);

private:
    // In light mode, the values whose colour and brightness the light shows: its working values, or its confirmed
    // ones while the working values carry a scene the light has not taken over its colour.
    const LightValues* shownValues() const;
    // Makes the shown colour the working one, so that an edit of the light's own colour or brightness starts from
    // what the light shows; the working values' other fields stay.
    void takeShownValues();
    const LightScene* currentScene() const;
    const SceneElement* currentStep() const;
    // Edits a copy of the light's scene, then stores and plays the copy; nothing without the scene.
    void editScene(const std::function<bool(LightScene& scene)>& edit);
    void stepBrightness(double change);

    QPointer<LightDevice> m_light;
    qsizetype m_colorIndex = notFound;
    std::optional<SceneParameterConfig> m_sceneParameterConfig;
    // Kept per light by the stores' registry, which outlives the lights' windows.
    FavoriteScenesManager* m_favoriteScenes = nullptr;
};
