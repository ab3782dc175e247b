#pragma once

#include "ui/colorpicker/LumidockColorPickerDelegate.h"
#include "ui/colors/ColorSelectionTarget.h"
#include "ui/settings/DeviceSettingsViewController.h"
#include "ui/settings/LightSettingsServices.h"

#include <QColor>

#include <memory>
#include <optional>

class BrightnessSlider;
class Clock;
class FavoriteColorStrip;
class FavoriteColorsManager;
class FavoriteScenesManager;
class NotificationCenter;
class QToolButton;
class SliderTooltipManager;
class TooltipSlider;

// The colour editor of a light's settings window: a colour picker, a brightness slider between its step buttons and
// the strip of the light's favourite colours. The colours tab shows it for the light's own colour; the scene editor
// shows it for one colour step of the light's classic scene, or one colour of a script scene's parameter, choosing
// the target (colorIndex, sceneParameterConfig) before or after it hands over the light (setRepresentedObject). Every
// edit goes into the light's working values at once (ColorSelectionTarget says how); nothing is written when the editor
// closes.
//
// While it shows a light it follows what it edits of it (the light's values, or its scene and the scene's
// parameters) and shows every change in the picker, the slider and the favourites' selection ring; the picker shows no
// colour where there is none to edit (a light that plays a scene), rather than one nobody chose. Only while the
// light's own colour is edited may the picker switch between colour and white, preferring white for a white. Like
// every editor of the settings window it is one of the device manager's clients while it shows a light, asking for
// polling while its window is visible, and moves to the new object of a light found again.
class ColorSelectionViewController final : public DeviceSettingsViewController, public LumidockColorPickerDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColorSelectionViewController)
    // What the brightness slider tints its track with: the edited colour, or white.
    Q_PROPERTY(QColor brightnessColor READ brightnessColor NOTIFY selectionChanged)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY selectionChanged)
    Q_PROPERTY(bool canChangeBrightness READ canChangeBrightness NOTIFY selectionChanged)

public:
    static constexpr qsizetype notFound = ColorSelectionTarget::notFound;

    // Of the interface's services: the device manager whose client it is, the preferences where the picker keeps its
    // modes, the presenter that asks before a favourite goes, the clock on which the slider's label hides and the
    // notification centre whose favourites' notifications the strip follows. All outlive the view.
    explicit ColorSelectionViewController(const InterfaceServices& services, QWidget* parent = nullptr);
    ~ColorSelectionViewController() override;

    // Makes the content of a settings window's colours tab: the selection of the light's own colour. Nothing for the
    // other tabs.
    static DeviceSettingsTabMaker colorsTabMaker();

    // The scene step or colour-list entry edited; notFound for the light's own colour or a "color" parameter.
    qsizetype colorIndex() const { return m_target.colorIndex(); }
    void setColorIndex(qsizetype index);
    const std::optional<SceneParameterConfig>& sceneParameterConfig() const { return m_target.sceneParameterConfig(); }
    // A "color" or "color_list" parameter of the light's script scene, or none.
    void setSceneParameterConfig(const std::optional<SceneParameterConfig>& config);

    std::optional<QColor> hueSaturationBasedColor() const { return m_target.hueSaturationBasedColor(); }
    // Writes the colour with its brightness; none changes nothing.
    void setHueSaturationBasedColor(const std::optional<QColor>& colour);
    void setHueSaturationBasedColor(const QColor& colour, bool useBrightness);
    std::optional<QColor> sceneParameterColor() const { return m_target.sceneParameterColor(); }
    void setSceneParameterColor(const QColor& colour) { m_target.setSceneParameterColor(colour); }
    double brightness() const { return m_target.brightness(); }
    void setBrightness(double brightness) { m_target.setBrightness(brightness); }
    bool canChangeBrightness() const { return m_target.canChangeBrightness(); }
    QColor brightnessColor() const { return m_target.brightnessColor(); }

    // The step buttons' and the slider's actions.
    void decreaseBrightness() { m_target.decreaseBrightness(); }
    void increaseBrightness() { m_target.increaseBrightness(); }
    void sliderValueChanged(TooltipSlider* sender);

    BrightnessSlider* brightnessSlider() const { return m_brightnessSlider; }
    QToolButton* decreaseBrightnessButton() const { return m_decreaseBrightnessButton; }
    QToolButton* increaseBrightnessButton() const { return m_increaseBrightnessButton; }
    FavoriteColorStrip* favoriteColors() const { return m_favoriteColors; }
    // The light's favourites while it is shown; none before its serial number is known.
    FavoriteColorsManager* favoriteColorsManager() const;
    FavoriteScenesManager* favoriteScenesManager() const { return m_target.favoriteScenesManager(); }

    // The picker reports what the user picked (hue and saturation, the brightness stays) and shows colours as the
    // light will show them.
    void colorPickerDidChange(LumidockColorPicker* picker, const QColor& color) override;
    std::optional<QColor> colorPickerNormalizeColor(LumidockColorPicker* picker, const QColor& color) override;

signals:
    void selectionChanged();

protected:
    void startObserving() override;
    void stopObserving() override;

private:
    // Follows what the target edits of the light, each path running its handler below at once and on every change;
    // lets go of everything without a light.
    void observeLight();
    // The favourites belong to the serial number (the base gives it to the picker).
    void serialNumberDidChange();
    // The light's own values moved: the picker shows their colour and may move between colour and white.
    void lightValuesDidChange();
    // The scene or its parameters moved: the picker shows the colour edited without changing its mode.
    void sceneDidChange();
    void showColour(bool fromLightValues);
    void refreshAfterChange();
    // The light's favourites, from its serial number.
    void lookUpFavorites();
    void refreshBrightnessControls();
    // The slider at the edited brightness.
    void showBrightness();

    Clock& m_clock;
    ColorSelectionTarget m_target;
    LumidockColorPicker* m_colorPicker;
    BrightnessSlider* m_brightnessSlider;
    QToolButton* m_decreaseBrightnessButton;
    QToolButton* m_increaseBrightnessButton;
    FavoriteColorStrip* m_favoriteColors;
    // Ended and begun again whenever what is followed changes.
    Observations m_observations;
    std::unique_ptr<SliderTooltipManager> m_sliderTooltipManager;
};
