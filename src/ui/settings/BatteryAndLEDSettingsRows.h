#pragma once

#include "foundation/config/Preferences.h"
#include "ui/kit/Observations.h"
#include "ui/presentation/VelbrinLinkHelper.h"

#include <QObject>
#include <QPointer>

class AlertPresenter;
class LightDevice;
class QWidget;
class SliderTooltipManager;
class TooltipSlider;
struct GeneralSettingsWidgets;

// The battery and indicator LED rows of the general tab: studio mode (the light runs from its adapter, bypassing
// the battery), energy saving with the battery level it starts at and the brightness it dims to, and the brightness
// of the Wi-Fi and favourite LEDs; besides, the help of the power supply's brightness limit. Edits go straight into
// the light's working settings.
//
// Studio mode is switched on only once the user confirmed it, and never while the light runs on its battery: the
// light takes no studio mode it would only show while a question is open.
class BatteryAndLEDSettingsRows final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatteryAndLEDSettingsRows)

public:
    // The questions appear over the asker's window. The widgets and the tooltip manager outlive the rows.
    BatteryAndLEDSettingsRows(const GeneralSettingsWidgets& widgets, SliderTooltipManager& tooltips,
                              AlertPresenter& alerts, Preferences preferences, const HelpLinks& helpLinks,
                              QWidget& asker, QObject* parent = nullptr);
    ~BatteryAndLEDSettingsRows() override;

    void setLight(LightDevice* light);

    // The level energy saving starts at, one of "energySavingMinimumBatteryLevels": the light's, truncated to a
    // whole percent, when it is one of them, else "defaultEnergySavingMinimumBatteryLevel".
    int energySavingMinimumBatteryLevel() const;
    // Only a listed level is written.
    void setEnergySavingMinimumBatteryLevel(int level);

    void toggleBypassBatteryAction(bool on);
    void toggleEnergySavingAction(bool on);
    void maxBrightnessHelpAction();

private:
    void connectControls();
    void setUpEnergySavingPopUp();
    void sliderValueChanged(TooltipSlider* slider);
    void refreshBattery();
    void refreshLEDs();

    const GeneralSettingsWidgets& m_widgets;
    SliderTooltipManager& m_tooltips;
    AlertPresenter& m_alerts;
    Preferences m_preferences;
    const HelpLinks& m_helpLinks;
    QPointer<QWidget> m_asker;
    QPointer<LightDevice> m_light;
    Observations m_observations;
};
