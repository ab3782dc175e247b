#pragma once

#include "ui/kit/Observations.h"
#include "ui/presentation/VelbrinLinkHelper.h"

#include <QObject>
#include <QPointer>
#include <QString>

class AlertPresenter;
class LightDevice;
class QWidget;
class RemotePairingAction;
class SliderTooltipManager;
class TooltipSlider;
struct GeneralSettingsWidgets;

// The remote control rows of the general tab: the remote's state with the button that pairs or unpairs it, a text
// that says what to do next, and, while a remote is connected, the illuminance its automatic mode keeps the light
// at (40 to 1000 lux in steps of 20, with the level's name beside the slider) and the remote's firmware.
class RemoteSettingsRows final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoteSettingsRows)

public:
    // The notices appear over the asker's window. The widgets and the tooltip manager outlive the rows.
    RemoteSettingsRows(const GeneralSettingsWidgets& widgets, SliderTooltipManager& tooltips, AlertPresenter& alerts,
                       const HelpLinks& helpLinks, QWidget& asker, QObject* parent = nullptr);
    ~RemoteSettingsRows() override;

    void setLight(LightDevice* light);

    // What the user reads about pairing: what the connected remote's target does, that a paired remote still has
    // to connect, or how to pair one (also without a light).
    QString pairingExplanationLocalizedString() const;

    void pairRemoteButtonAction();
    void autoBrightnessHelpAction();

private:
    void sliderValueChanged(TooltipSlider* slider);
    void refreshState();
    void refreshTarget();
    void refreshFirmware();

    const GeneralSettingsWidgets& m_widgets;
    SliderTooltipManager& m_tooltips;
    const HelpLinks& m_helpLinks;
    RemotePairingAction* m_pairing;
    QPointer<LightDevice> m_light;
    Observations m_observations;
};
