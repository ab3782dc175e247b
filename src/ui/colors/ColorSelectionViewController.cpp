#include "ui/colors/ColorSelectionViewController.h"

#include "devices/light/FavoriteColorsManager.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightPaths.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/transformers/BrightnessValueTransformer.h"
#include "ui/colorpicker/ColorPickerButton.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/colorpicker/LumidockColorWell.h"
#include "ui/colors/FavoriteColorStrip.h"
#include "ui/presentation/DeletionConfirmations.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/SliderTooltipManager.h"
#include "ui/sliders/SliderTooltipTextField.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr int margin = 20;
constexpr int spacing = 14;
constexpr int pickerHeight = 150;
constexpr QSize stepButtonSize(22, 22);

// The light's values that make its own colour; a change of any of them may move the picker between colour and white.
// The confirmed ones too: while the strip has not taken a scene picked for it, they are the colour it shows.
constexpr std::array lightValuePaths = {LightPaths::temperature,
                                        LightPaths::hue,
                                        LightPaths::saturation,
                                        LightPaths::brightness,
                                        LightPaths::temperatureBased,
                                        LightPaths::originalHue,
                                        LightPaths::originalSaturation,
                                        LightPaths::originalBrightness,
                                        LightPaths::originalTemperatureBased};

QToolButton* brightnessStepButton(const QString& symbol, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(symbol);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setFixedSize(stepButtonSize);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

ColorSelectionViewController::ColorSelectionViewController(const InterfaceServices& services, QWidget* parent)
    : DeviceSettingsViewController(services.deviceManager, parent), m_clock(services.clock),
      m_colorPicker(new LumidockColorPicker(services.preferences.store(), this)),
      m_brightnessSlider(new BrightnessSlider(this)),
      m_decreaseBrightnessButton(
          brightnessStepButton(QStringLiteral("\u2212"), tr("Decrease brightness", "colour selection button"), this)),
      m_increaseBrightnessButton(
          brightnessStepButton(QStringLiteral("+"), tr("Increase brightness", "colour selection button"), this)),
      m_favoriteColors(new FavoriteColorStrip(m_target,
                                              DeletionConfirmations(services.alerts, services.preferences, this),
                                              services.notificationCenter, this))
{
    // The base keeps the picker's remembered mode with the light shown.
    setColorPicker(m_colorPicker);
    m_colorPicker->setDelegate(this);
    m_colorPicker->setFixedHeight(pickerHeight);
    m_brightnessSlider->setAccessibleName(tr("Brightness", "colour selection slider"));
    m_brightnessSlider->setFocusPolicy(Qt::StrongFocus);
    m_brightnessSlider->bindBaseColor(this);

    auto* brightnessLine = new QHBoxLayout;
    brightnessLine->setSpacing(4);
    brightnessLine->addWidget(m_decreaseBrightnessButton);
    brightnessLine->addWidget(m_brightnessSlider, 1);
    brightnessLine->addWidget(m_increaseBrightnessButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    layout->addWidget(m_colorPicker);
    layout->addLayout(brightnessLine);
    layout->addWidget(m_favoriteColors, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // In reading order: the picker's field, its mode buttons at its right, then the brightness line below. The
    // picker's buttons are its children: the line goes after them, not after the picker itself.
    setTabOrder(m_colorPicker, m_colorPicker->rgbButton());
    setTabOrder(m_colorPicker->rgbButton(), m_colorPicker->temperatureButton());
    setTabOrder(m_colorPicker->temperatureButton(), m_decreaseBrightnessButton);
    setTabOrder(m_decreaseBrightnessButton, m_brightnessSlider);
    setTabOrder(m_brightnessSlider, m_increaseBrightnessButton);

    connect(m_brightnessSlider, &TooltipSlider::action, this, &ColorSelectionViewController::sliderValueChanged);
    connect(m_decreaseBrightnessButton, &QToolButton::clicked, this, &ColorSelectionViewController::decreaseBrightness);
    connect(m_increaseBrightnessButton, &QToolButton::clicked, this, &ColorSelectionViewController::increaseBrightness);
    refreshBrightnessControls();
}

ColorSelectionViewController::~ColorSelectionViewController()
{
    // The slider lets go of this controller before the light is let go.
    m_brightnessSlider->unbindBaseColor();
    setRepresentedObject(nullptr);
}

DeviceSettingsTabMaker ColorSelectionViewController::colorsTabMaker()
{
    return [](const LightSettingsServices& services,
              DeviceSettingsTab tab) -> std::unique_ptr<DeviceSettingsViewController> {
        if (tab != DeviceSettingsTab::Colors) {
            return nullptr;
        }
        return std::make_unique<ColorSelectionViewController>(services.interface);
    };
}

void ColorSelectionViewController::setColorIndex(qsizetype index)
{
    m_target.setColorIndex(index);
    // What is observed depends on what is edited.
    observeLight();
}

void ColorSelectionViewController::setSceneParameterConfig(const std::optional<SceneParameterConfig>& config)
{
    m_target.setSceneParameterConfig(config);
    observeLight();
}

void ColorSelectionViewController::setHueSaturationBasedColor(const std::optional<QColor>& colour)
{
    if (colour) {
        setHueSaturationBasedColor(*colour, true);
    }
}

void ColorSelectionViewController::setHueSaturationBasedColor(const QColor& colour, bool useBrightness)
{
    m_target.setHueSaturationBasedColor(colour, useBrightness);
}

FavoriteColorsManager* ColorSelectionViewController::favoriteColorsManager() const
{
    return m_favoriteColors->favoriteColorsManager();
}

void ColorSelectionViewController::startObserving()
{
    DeviceSettingsViewController::startObserving();
    observeLight();
}

void ColorSelectionViewController::stopObserving()
{
    DeviceSettingsViewController::stopObserving();
    m_observations.stop();
    m_target.setLight(nullptr);
    m_favoriteColors->setFavoriteColorsManager(nullptr);
    refreshBrightnessControls();
}

void ColorSelectionViewController::observeLight()
{
    LightDevice* light = lightDevice();
    m_target.setLight(light);
    lookUpFavorites();
    m_observations.stop();
    if (light != nullptr) {
        using Self = ColorSelectionViewController;
        switch (m_target.mode()) {
        case ColorSelectionTarget::Mode::parameter:
            m_observations.observe(light, LightPaths::scene, this, &Self::sceneDidChange);
            m_observations.observe(light, LightPaths::sceneParameters, this, &Self::sceneDidChange);
            break;
        case ColorSelectionTarget::Mode::step:
            m_observations.observe(light, LightPaths::scene, this, &Self::sceneDidChange);
            break;
        case ColorSelectionTarget::Mode::light:
            for (const PropertyPath path : lightValuePaths) {
                m_observations.observe(light, path, this, &Self::lightValuesDidChange);
            }
            // The scene too: while the light shows one its colour is not edited, nor its brightness.
            m_observations.observe(light, LightPaths::scene, this, &Self::sceneDidChange);
            m_observations.observe(light, LightPaths::originalScene, this, &Self::sceneDidChange);
            break;
        }
        m_observations.observe(light, LightPaths::serialNumber, this, &Self::serialNumberDidChange);
    }
    refreshBrightnessControls();
}

void ColorSelectionViewController::lookUpFavorites()
{
    LightDevice* light = lightDevice();
    // A light whose serial number is not known yet has no favourites (and would only log that).
    const bool known = light != nullptr && light->currentAccessoryInfo() != nullptr;
    m_favoriteColors->setFavoriteColorsManager(known ? FavoriteColorsManager::manager(light) : nullptr);
}

void ColorSelectionViewController::serialNumberDidChange()
{
    m_target.setLight(lightDevice());
    lookUpFavorites();
    refreshAfterChange();
}

void ColorSelectionViewController::lightValuesDidChange()
{
    showColour(true);
}

void ColorSelectionViewController::sceneDidChange()
{
    showColour(false);
}

void ColorSelectionViewController::showColour(bool fromLightValues)
{
    if (const std::optional<QColor> colour = hueSaturationBasedColor()) {
        m_colorPicker->colorWell()->setColor(*colour);
        m_colorPicker->setColor(*colour, fromLightValues, fromLightValues);
    } else {
        // A scene, a white or no values: no colour of the light's own to show, rather than one nobody chose.
        m_colorPicker->clearColor();
    }
    refreshAfterChange();
}

void ColorSelectionViewController::refreshAfterChange()
{
    m_favoriteColors->reloadData();
    refreshBrightnessControls();
}

void ColorSelectionViewController::refreshBrightnessControls()
{
    const bool changeable = lightDevice() != nullptr && canChangeBrightness();
    const QList<QWidget*> controls{m_brightnessSlider, m_decreaseBrightnessButton, m_increaseBrightnessButton};
    for (QWidget* control : controls) {
        control->setEnabled(changeable);
    }
    showBrightness();
    emit selectionChanged();
}

void ColorSelectionViewController::showBrightness()
{
    m_brightnessSlider->setDoubleValue(
        ValueTransformer::floatingValue(BrightnessValueTransformer().transformedValue(brightness())).value_or(0.0));
}

void ColorSelectionViewController::sliderValueChanged(TooltipSlider* sender)
{
    if (sender == nullptr) {
        return;
    }
    if (!m_sliderTooltipManager) {
        m_sliderTooltipManager = std::make_unique<SliderTooltipManager>(this, m_clock);
    }
    m_sliderTooltipManager->show(sender);
    if (const std::optional<double> percent = ValueTransformer::floatingValue(
            BrightnessValueTransformer().reverseTransformedValue(sender->doubleValue()))) {
        setBrightness(*percent);
        // The light may hold the brightness short of where the slider was dragged (its power supply's limit); the
        // slider goes back to what it took, also when that left the value as it was.
        showBrightness();
    }
}

void ColorSelectionViewController::colorPickerDidChange(LumidockColorPicker*, const QColor& color)
{
    setHueSaturationBasedColor(color, false);
}

std::optional<QColor> ColorSelectionViewController::colorPickerNormalizeColor(LumidockColorPicker*, const QColor& color)
{
    return ColorSelectionTarget::normalizedColor(color);
}
