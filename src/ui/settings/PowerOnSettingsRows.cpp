/*
 * Ties the power-on controls of the general tab to one light, in both directions. setLight swaps
 * the observations, whose refresh handlers copy the light's stored power-on values into the
 * controls; the pop-up, sliders, step buttons and colour picker send edits to the light's setters.
 * The brightness track takes its colour from these same values, so the temperature and colour
 * refreshes also emit brightnessColorChanged. The light may be missing at any time, and each path
 * checks for that.
 */
#include "ui/settings/PowerOnSettingsRows.h"

#include "devices/light/LightDevice.h"
#include "devices/light/LightPaths.h"
#include "foundation/logging/Logger.h"
#include "foundation/transformers/BrightnessValueTransformer.h"
#include "foundation/transformers/ColorTemperatureValueTransformer.h"
#include "foundation/transformers/PowerOnBehaviorValueTransformer.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/colorpicker/LumidockColorWell.h"
#include "ui/devicerow/DeviceRowSteps.h"
#include "ui/settings/DeviceSettingsViewController.h"
#include "ui/settings/GeneralSettingsLayout.h"
#include "ui/settings/PowerOnDefaults.h"
#include "ui/settings/SettingsSteps.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/ColorTemperatureSlider.h"
#include "ui/sliders/SliderTooltipManager.h"
#include "ui/sliders/SliderTooltipTextField.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Empty when the value cannot be converted; each caller chooses its own fallback, the slider's
// minimum for the temperature and 0 for the brightness.
std::optional<double> sliderPosition(const ValueTransformer& transformer, const QVariant& value)
{
    return ValueTransformer::floatingValue(transformer.transformedValue(value));
}

void logUnconvertible(const QString& operation)
{
    LD_LOG(Debug, UserInterface, QStringLiteral("could not convert to RGB color in %1").arg(operation));
}

} // namespace

PowerOnSettingsRows::PowerOnSettingsRows(const GeneralSettingsWidgets& widgets, SliderTooltipManager& tooltips,
                                         QObject* parent)
    : QObject(parent), m_widgets(widgets), m_tooltips(tooltips)
{
    // The power-on picker keeps its mode apart from the colours tab's picker of the same light.
    m_widgets.colorPicker->setDefaultsKeySuffix(QStringLiteral("default"));
    m_widgets.colorPicker->setDelegate(this);
    // The slider now takes its base colour from this object; the destructor has to undo this.
    m_widgets.brightnessSlider->bindBaseColor(this);
    connectControls();
    setLight(nullptr);
}

PowerOnSettingsRows::~PowerOnSettingsRows()
{
    // The slider is still used here, so the widgets must outlive this object.
    m_widgets.brightnessSlider->unbindBaseColor();
}

void PowerOnSettingsRows::connectControls()
{
    const GeneralSettingsWidgets& w = m_widgets;
    // QComboBox emits activated only for a choice by the user, so setting the index in
    // refreshBehavior does not come back as an edit.
    connect(w.powerOnBehaviorPopUp, &QComboBox::activated, this, &PowerOnSettingsRows::setPowerOnBehavior);
    for (TooltipSlider* slider :
         {static_cast<TooltipSlider*>(w.temperatureSlider), static_cast<TooltipSlider*>(w.brightnessSlider)}) {
        // Both sliders share one handler, which tells them apart by pointer.
        connect(slider, &TooltipSlider::action, this, &PowerOnSettingsRows::sliderValueChanged);
    }
    // Each pair of step buttons names the setting it reads, the setter it writes and the size of
    // its step. This runs once, from the constructor, before any light is set.
    SettingsSteps::connectSteps(this, m_light, w.decreaseTemperatureButton, w.increaseTemperatureButton,
                                &LightSettings::powerOnTemperature, &LightDevice::setDefaultColorTemperature,
                                SettingsSteps::temperature);
    SettingsSteps::connectSteps(this, m_light, w.decreaseHueButton, w.increaseHueButton, &LightSettings::powerOnHue,
                                &LightDevice::setDefaultHue, DeviceRowSteps::hue);
    SettingsSteps::connectSteps(this, m_light, w.decreaseSaturationButton, w.increaseSaturationButton,
                                &LightSettings::powerOnSaturation, &LightDevice::setDefaultSaturation,
                                DeviceRowSteps::saturation);
    SettingsSteps::connectSteps(this, m_light, w.decreaseBrightnessButton, w.increaseBrightnessButton,
                                &LightSettings::powerOnBrightness, &LightDevice::setDefaultBrightness,
                                DeviceRowSteps::brightness);
}

void PowerOnSettingsRows::setLight(LightDevice* light)
{
    // Set before the observations change, because the refresh handlers take the light from m_light
    // and not from an argument.
    m_light = light;
    using Self = PowerOnSettingsRows;
    m_observations.stop();
    m_observations.observe(light, LightPaths::powerOnBehavior, this, &Self::refreshBehavior);
    m_observations.observe(light, LightPaths::powerOnTemperature, this, &Self::refreshTemperature);
    // Hue, saturation and the temperature flag make up one colour, so a change of any of them
    // rebuilds it whole.
    m_observations.observe(light,
                           {LightPaths::powerOnHue, LightPaths::powerOnSaturation, LightPaths::powerOnTemperatureBased},
                           this, &Self::refreshColor);
    m_observations.observe(light, LightPaths::powerOnBrightness, this, &Self::refreshBrightness);
    // With no light this disables the pop-up. The sliders and the picker keep their last values,
    // as their refreshes change nothing without settings.
    if (light == nullptr) {
        refreshBehavior();
    }
}

// What the controls show ---------------------------------------------------------------------------------------

void PowerOnSettingsRows::refreshBehavior()
{
    const LightSettings* settings = m_light ? m_light->currentLightSettings() : nullptr;
    QComboBox* popUp = m_widgets.powerOnBehaviorPopUp;
    popUp->setEnabled(settings != nullptr);
    if (settings != nullptr) {
        // Keeps the combo box's index signals quiet while the stored behaviour is shown; a
        // behaviour that does not convert selects index 0.
        const QSignalBlocker blocker(popUp);
        popUp->setCurrentIndex(
            static_cast<int>(ValueTransformer::integerValue(
                                 PowerOnBehaviorValueTransformer().transformedValue(settings->powerOnBehavior()))
                                 .value_or(0)));
    }
}

void PowerOnSettingsRows::refreshTemperature()
{
    const LightSettings* settings = m_light ? m_light->currentLightSettings() : nullptr;
    if (settings != nullptr) {
        ColorTemperatureSlider* slider = m_widgets.temperatureSlider;
        slider->setDoubleValue(
            sliderPosition(ColorTemperatureValueTransformer(), QVariant::fromValue(settings->powerOnTemperature()))
                .value_or(slider->minValue()));
    }
    // Emitted without settings too, so that the track can fall back to white when the light goes.
    emit brightnessColorChanged();
}

void PowerOnSettingsRows::refreshColor()
{
    // Without settings, or when they give no colour, the well and the picker stay as they are.
    if (const std::optional<QColor> colour = hueSaturationBasedColor()) {
        m_widgets.colorPicker->colorWell()->setColor(*colour);
        m_widgets.colorPicker->setColor(*colour, true, false);
    }
    emit brightnessColorChanged();
}

void PowerOnSettingsRows::refreshBrightness()
{
    const LightSettings* settings = m_light ? m_light->currentLightSettings() : nullptr;
    if (settings != nullptr) {
        m_widgets.brightnessSlider->setDoubleValue(
            sliderPosition(BrightnessValueTransformer(), settings->powerOnBrightness()).value_or(0.0));
    }
    // For a strip the track's colour includes the brightness, so the colour is refreshed as well;
    // that call also emits brightnessColorChanged, which is why it is not emitted here.
    refreshColor();
}

QColor PowerOnSettingsRows::brightnessColor() const
{
    return PowerOnDefaults::brightnessColor(m_light, m_widgets.temperatureSlider);
}

std::optional<QColor> PowerOnSettingsRows::hueSaturationBasedColor() const
{
    const LightSettings* settings = m_light ? m_light->currentLightSettings() : nullptr;
    return settings != nullptr ? DeviceSettingsViewController::powerOnColor(*settings) : std::nullopt;
}

// Edits ----------------------------------------------------------------------------------------------------------

void PowerOnSettingsRows::setHueSaturationBasedColor(const std::optional<QColor>& colour)
{
    // An empty colour or a missing light makes this do nothing.
    if (colour && m_light) {
        m_light->setDefaultHueSaturationBasedColor(*colour, true);
    }
}

void PowerOnSettingsRows::setPowerOnBehavior(int popUpIndex)
{
    // The reverse of the conversion in refreshBehavior: from pop-up index to stored behaviour. An
    // index that does not convert leaves the light unchanged.
    const std::optional<qint64> behavior =
        ValueTransformer::integerValue(PowerOnBehaviorValueTransformer().reverseTransformedValue(popUpIndex));
    if (m_light && behavior) {
        m_light->setPowerOnBehavior(static_cast<int>(*behavior));
    }
}

void PowerOnSettingsRows::sliderValueChanged(TooltipSlider* slider)
{
    // Comes before the check for a light, so the tooltip follows the knob even when there is
    // nothing to write to.
    m_tooltips.show(slider);
    if (!m_light) {
        return;
    }
    const QVariant position = slider->doubleValue();
    if (slider == m_widgets.temperatureSlider) {
        // The temperature is sent as a whole number with the fraction cut off, not rounded: 200.9
        // would go out as 200. The brightness below keeps its fraction.
        if (const std::optional<qint64> mired = ValueTransformer::truncatedValue(
                ColorTemperatureValueTransformer().reverseTransformedValue(position))) {
            m_light->setDefaultColorTemperature(static_cast<int>(*mired));
        }
    } else if (const std::optional<double> brightness =
                   ValueTransformer::floatingValue(BrightnessValueTransformer().reverseTransformedValue(position))) {
        // Every slider other than the temperature slider ends up here, so a third one connected to
        // this handler would need its own branch.
        m_light->setDefaultBrightness(*brightness);
    }
}

// Colour picker --------------------------------------------------------------------------------------------------

void PowerOnSettingsRows::colorPickerDidChange(LumidockColorPicker*, const QColor& color)
{
    // An invalid colour is only logged; the light keeps its stored colour.
    if (!color.isValid()) {
        logUnconvertible(QStringLiteral("setHueSaturationBasedColor(_:useBrightness:)"));
        return;
    }
    if (m_light) {
        m_light->setDefaultHueSaturationBasedColor(color, false);
    }
}

std::optional<QColor> PowerOnSettingsRows::colorPickerNormalizeColor(LumidockColorPicker*, const QColor& color)
{
    if (!color.isValid()) {
        logUnconvertible(QStringLiteral("colorPicker(_:normalizeColor:)"));
        return color;
    }
    // A valid colour is always answered with a colour: with a light, the one it will store, and
    // otherwise, or if that cannot be worked out, the picked colour in RGB.
    if (!m_light) {
        return color.toRgb();
    }
    return PowerOnDefaults::storedColor(color).value_or(color.toRgb());
}
