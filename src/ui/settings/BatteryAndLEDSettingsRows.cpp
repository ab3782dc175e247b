/*
 * Connects the battery and LED controls of the settings with one light at a time. setLight() moves
 * the observations to the new light, and changes there lead to refreshBattery() or refreshLEDs(),
 * which set the controls. User edits go the opposite way, through slots that write to the light.
 * Because a check box signals programmatic changes too, a refresh has to block those signals to
 * keep the two directions apart. The light is held by a guarded pointer and may be null, so each
 * path tests it.
 */
#include "ui/settings/BatteryAndLEDSettingsRows.h"

#include "devices/light/LightDevice.h"
#include "devices/light/LightPaths.h"
#include "foundation/transformers/BrightnessValueTransformer.h"
#include "ui/devicerow/DeviceRowSteps.h"
#include "ui/kit/AlertPresenter.h"
#include "ui/kit/UiText.h"
#include "ui/settings/GeneralSettingsAlerts.h"
#include "ui/settings/GeneralSettingsLayout.h"
#include "ui/settings/SettingsSteps.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/SliderTooltipManager.h"
#include "ui/sliders/SliderTooltipTextField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace {

// Converts a light's brightness to the slider's own scale. The result is empty when the
// transformer yields no number, and the callers pick the position to show then.
std::optional<double> brightnessSliderPosition(double brightness)
{
    return ValueTransformer::floatingValue(BrightnessValueTransformer().transformedValue(brightness));
}

// The inverse of brightnessSliderPosition(): from the slider's scale back to the light's.
std::optional<double> brightnessAt(const TooltipSlider& slider)
{
    return ValueTransformer::floatingValue(BrightnessValueTransformer().reverseTransformedValue(slider.doubleValue()));
}

// A slider between its decrease and increase buttons, enabled or disabled as one.
void enableSliderLine(QToolButton* decrease, BrightnessSlider* slider, QToolButton* increase, bool enabled)
{
    decrease->setEnabled(enabled);
    slider->setEnabled(enabled);
    increase->setEnabled(enabled);
}

} // namespace

BatteryAndLEDSettingsRows::BatteryAndLEDSettingsRows(const GeneralSettingsWidgets& widgets,
                                                     SliderTooltipManager& tooltips, AlertPresenter& alerts,
                                                     Preferences preferences, const HelpLinks& helpLinks,
                                                     QWidget& asker, QObject* parent)
    : QObject(parent), m_widgets(widgets), m_tooltips(tooltips), m_alerts(alerts), m_preferences(preferences),
      m_helpLinks(helpLinks), m_asker(&asker)
{
    // The list has to be filled before setLight(), whose refresh looks up a level in it.
    setUpEnergySavingPopUp();
    connectControls();
    // Starts without a light, which runs both refreshes and so disables the controls until a light
    // is set.
    setLight(nullptr);
}

BatteryAndLEDSettingsRows::~BatteryAndLEDSettingsRows() = default;

void BatteryAndLEDSettingsRows::connectControls()
{
    const GeneralSettingsWidgets& w = m_widgets;
    // Toggled, not clicked: a screen reader's toggle action changes the state without a click.
    connect(w.studioModeCheckBox, &QCheckBox::toggled, this, &BatteryAndLEDSettingsRows::toggleBypassBatteryAction);
    // Qt emits toggled for setChecked() as well, so refreshBattery() must block the three check
    // boxes while it sets them.
    connect(w.energySavingCheckBox, &QCheckBox::toggled, this, &BatteryAndLEDSettingsRows::toggleEnergySavingAction);
    connect(w.energySavingBrightnessCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_light) {
            m_light->setEnergySavingBrightnessAdjustmentEnabled(on);
        }
    });
    // Unlike toggled, activated comes from the user's choice alone, so the refresh may set the
    // index without blocking signals.
    connect(w.enerySavingMinimumLevelPopover, &QComboBox::activated, this, [this](int index) {
        setEnergySavingMinimumBatteryLevel(m_widgets.enerySavingMinimumLevelPopover->itemData(index).toInt());
    });
    // The three sliders share one slot, which tells them apart by pointer; a further slider
    // connected here would need its own branch there.
    for (BrightnessSlider* slider :
         {w.energySavingBrightnessSlider, w.wifiLEDBrightnessSlider, w.favLEDBrightnessSlider}) {
        connect(slider, &TooltipSlider::action, this, &BatteryAndLEDSettingsRows::sliderValueChanged);
    }
    // The energy-saving steps read their current value from the light's settings, while the LED
    // steps below read theirs from the light itself.
    SettingsSteps::connectSteps(this, m_light, w.decreaseEnergySavingBrightnessButton,
                                w.increaseEnergySavingBrightnessButton, &LightSettings::energySavingBrightness,
                                &LightDevice::setEnergySavingBrightness, DeviceRowSteps::brightness);
    SettingsSteps::connectLEDSteps(this, m_light, w.decreaseWiFiLEDBrightnessButton, w.increaseWiFiLEDBrightnessButton,
                                   &LightDevice::wiFiLEDIndicatorBrightness, &LightDevice::setWiFiLEDBrightness);
    SettingsSteps::connectLEDSteps(
        this, m_light, w.decreaseFavouriteLEDBrightnessButton, w.increaseFavouriteLEDBrightnessButton,
        &LightDevice::favouriteLEDIndicatorBrightness, &LightDevice::setFavouriteLEDBrightness);
    connect(w.maxBrightnessHelpButton, &QToolButton::clicked, this,
            &BatteryAndLEDSettingsRows::maxBrightnessHelpAction);
}

void BatteryAndLEDSettingsRows::setUpEnergySavingPopUp()
{
    QComboBox* popUp = m_widgets.enerySavingMinimumLevelPopover;
    popUp->clear();
    for (const int level : LightSettings::energySavingMinimumBatteryLevels(m_preferences)) {
        // The text is for the user and the level itself is the item data: level 20 is shown as the
        // percentage of 0.2, and choosing it hands 20 to the light.
        popUp->addItem(UiText::percent(level / 100.0), level);
    }
}

void BatteryAndLEDSettingsRows::setLight(LightDevice* light)
{
    // Set before observing starts, because the refresh slots read m_light.
    m_light = light;
    // Drops the previous light's observations first; otherwise its changes would go on refreshing
    // controls that now show another light.
    m_observations.stop();
    m_observations.observe(light,
                           {LightPaths::bypassBattery, LightPaths::energySavingEnabled,
                            LightPaths::energySavingMinimumBatteryLevel,
                            LightPaths::energySavingBrightnessAdjustmentEnabled, LightPaths::energySavingBrightness},
                           this, &BatteryAndLEDSettingsRows::refreshBattery);
    m_observations.observe(light, LightPaths::ledIndicator, this, &BatteryAndLEDSettingsRows::refreshLEDs);
    // Without a light there is no observed change to bring a refresh, so both run here and disable
    // the controls.
    if (light == nullptr) {
        refreshBattery();
        refreshLEDs();
    }
}

// What the controls show ---------------------------------------------------------------------------------------

void BatteryAndLEDSettingsRows::refreshBattery()
{
    const GeneralSettingsWidgets& w = m_widgets;
    // Null without a light and also while a light has no settings; both cases leave the battery
    // controls unchecked and disabled.
    const LightSettings* settings = m_light ? m_light->currentLightSettings() : nullptr;
    const bool saving = settings != nullptr && settings->energySavingEnabled();
    // Dimming counts only while energy saving is on. With saving off and the adjustment stored as
    // on, the box shows unchecked and the slider line is disabled, though the stored setting is
    // untouched.
    const bool dimming = saving && settings->energySavingBrightnessAdjustmentEnabled();
    {
        // Without these blockers, showing a light that has studio mode on could run
        // toggleBypassBatteryAction() and open its alert with no action by the user.
        const QSignalBlocker studio(w.studioModeCheckBox);
        const QSignalBlocker energy(w.energySavingCheckBox);
        const QSignalBlocker dim(w.energySavingBrightnessCheckBox);
        w.studioModeCheckBox->setChecked(settings != nullptr && settings->bypassBattery());
        w.energySavingCheckBox->setChecked(saving);
        w.energySavingBrightnessCheckBox->setChecked(dimming);
    }
    w.studioModeCheckBox->setEnabled(settings != nullptr);
    w.energySavingCheckBox->setEnabled(settings != nullptr);
    // A level the list does not hold selects nothing; choosing one writes it.
    w.enerySavingMinimumLevelPopover->setCurrentIndex(
        w.enerySavingMinimumLevelPopover->findData(energySavingMinimumBatteryLevel()));
    // The level list and the dimming box depend on energy saving, so they follow its state and not
    // merely the presence of settings.
    w.enerySavingMinimumLevelPopover->setEnabled(saving);
    w.energySavingBrightnessCheckBox->setEnabled(saving);
    enableSliderLine(w.decreaseEnergySavingBrightnessButton, w.energySavingBrightnessSlider,
                     w.increaseEnergySavingBrightnessButton, dimming);
    // Without settings the slider keeps its last position; it is already disabled by then.
    if (settings != nullptr) {
        w.energySavingBrightnessSlider->setDoubleValue(
            brightnessSliderPosition(settings->energySavingBrightness()).value_or(0.0));
    }
}

void BatteryAndLEDSettingsRows::refreshLEDs()
{
    const GeneralSettingsWidgets& w = m_widgets;
    // Until the light's settings hold an LED's entry (they may not have come yet), its controls would move and write
    // nothing: they are disabled.
    enableSliderLine(w.decreaseWiFiLEDBrightnessButton, w.wifiLEDBrightnessSlider, w.increaseWiFiLEDBrightnessButton,
                     m_light && m_light->hasWiFiLEDIndicatorSetting());
    enableSliderLine(w.decreaseFavouriteLEDBrightnessButton, w.favLEDBrightnessSlider,
                     w.increaseFavouriteLEDBrightnessButton, m_light && m_light->hasFavouriteLEDIndicatorSetting());
    // The lines above have already disabled both sliders in this case, and there is no brightness
    // to show.
    if (!m_light) {
        return;
    }
    // A brightness that yields no position is shown as 1.0 for the LEDs, where the energy-saving
    // slider falls back to 0.0.
    w.wifiLEDBrightnessSlider->setDoubleValue(
        brightnessSliderPosition(m_light->wiFiLEDIndicatorBrightness()).value_or(1.0));
    w.favLEDBrightnessSlider->setDoubleValue(
        brightnessSliderPosition(m_light->favouriteLEDIndicatorBrightness()).value_or(1.0));
}

// Returns the light's level if it is one of the offered ones, else the default for the current
// preferences. If the list held 10, 20 and 30, a stored 20 would be returned and a stored 25 would
// give the default. The light's own setting is not changed by this.
int BatteryAndLEDSettingsRows::energySavingMinimumBatteryLevel() const
{
    const LightSettings* settings = m_light ? m_light->currentLightSettings() : nullptr;
    if (settings != nullptr) {
        const std::optional<qint64> level = ValueTransformer::truncated(settings->energySavingMinimumBatteryLevel());
        const QList<int> levels = LightSettings::energySavingMinimumBatteryLevels(m_preferences);
        if (level && std::find(levels.begin(), levels.end(), *level) != levels.end()) {
            return static_cast<int>(*level);
        }
    }
    return LightSettings::defaultEnergySavingMinimumBatteryLevel(m_preferences);
}

// Edits ----------------------------------------------------------------------------------------------------------

void BatteryAndLEDSettingsRows::setEnergySavingMinimumBatteryLevel(int level)
{
    if (m_light) {
        m_light->setEnergySavingMinimumBatteryLevel(level);
    }
}

void BatteryAndLEDSettingsRows::toggleBypassBatteryAction(bool on)
{
    // A local guarded copy, because the alert below waits for an answer. Meanwhile the light may
    // be deleted or setLight() may choose another, and the answer belongs to the light that was
    // asked about.
    const QPointer<LightDevice> light = m_light;
    if (!light || light->currentLightSettings() == nullptr) {
        return;
    }
    // Switching off needs no confirmation, so no alert is shown.
    if (!on) {
        light->setBypassBattery(false);
        return;
    }
    const BatteryInfo* battery = light->batteryInfo();
    // Missing battery information counts as not running on battery, so the user is then asked to
    // confirm.
    const bool onBattery = battery != nullptr && battery->powerSource() == BatteryInfo::PowerSource::Battery;
    const AlertPresenter::Alert alert = onBattery ? GeneralSettingsAlerts::connectToPowerSource(light->name())
                                                  : GeneralSettingsAlerts::enableStudioMode(light->name());
    const AlertPresenter::Response response = m_alerts.runAlert(alert, m_asker);
    // On battery the alert merely informs, and no answer turns the mode on. Otherwise button 0
    // confirms, and the light is tested again because it may have gone while the alert was open.
    if (!onBattery && response.button == 0 && light) {
        light->setBypassBattery(true);
    }
    // The check box shows what the light was given, also when that is nothing.
    refreshBattery();
}

// Writes just the setting. The level list and the dimming controls follow through
// refreshBattery(), which observes this path.
void BatteryAndLEDSettingsRows::toggleEnergySavingAction(bool on)
{
    if (m_light) {
        m_light->setEnergySavingEnabled(on);
    }
}

void BatteryAndLEDSettingsRows::sliderValueChanged(TooltipSlider* slider)
{
    // The tooltip follows the slider even when nothing can be written below.
    m_tooltips.show(slider);
    const std::optional<double> brightness = brightnessAt(*slider);
    if (!m_light || !brightness) {
        return;
    }
    if (slider == m_widgets.energySavingBrightnessSlider) {
        m_light->setEnergySavingBrightness(*brightness);
    } else if (slider == m_widgets.wifiLEDBrightnessSlider) {
        // The LED brightness is passed as a whole number with the fraction cut off, so 49.6
        // becomes 49; the energy-saving brightness above goes on unrounded.
        m_light->setWiFiLEDBrightness(static_cast<int>(*brightness));
    } else {
        // The favourite LED's slider is the remaining one of the three connected to this slot.
        m_light->setFavouriteLEDBrightness(static_cast<int>(*brightness));
    }
}

void BatteryAndLEDSettingsRows::maxBrightnessHelpAction()
{
    m_helpLinks.openLink(VelbrinLinkHelper::usbMaxBrightnessHelp);
}
