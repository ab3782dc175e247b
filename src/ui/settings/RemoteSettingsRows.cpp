/*
 * Keeps the remote's rows in step with one light and carries the user's edits back to it. setLight
 * registers observations on the light, which run the refresh methods; these read the values anew
 * from the light and fill the widgets. In the other direction the slider writes through the
 * light's setter, and the pairing button goes through the pairing action, whose running state
 * leads back into refreshState. The refreshes cope with a missing light, since m_light turns null
 * when its light is destroyed.
 */
#include "ui/settings/RemoteSettingsRows.h"

#include "devices/light/LightDevice.h"
#include "devices/light/LightPaths.h"
#include "foundation/lightsettings/RemoteControlAutoMode.h"
#include "foundation/lightsettings/RemoteControlInfo.h"
#include "ui/kit/NamedImages.h"
#include "ui/settings/GeneralSettingsLayout.h"
#include "ui/settings/RemotePairingAction.h"
#include "ui/sliders/BrightnessSlider.h"
#include "ui/sliders/SliderTooltipManager.h"
#include "ui/sliders/SliderTooltipTextField.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

// Walks from the light through its settings to the remote's automatic mode and gives null as soon
// as one link is missing, so that callers need a single check.
const RemoteControlAutoMode* autoModeOf(const LightDevice* light)
{
    const LightSettings* settings = light != nullptr ? light->currentLightSettings() : nullptr;
    const RemoteControlSetting* remote = settings != nullptr ? settings->remoteControl() : nullptr;
    return remote != nullptr ? remote->autoMode() : nullptr;
}

// The same kind of walk, but through the accessory info, which the light holds apart from its
// settings: the firmware version comes from here, the target lux from autoModeOf.
const RemoteControlInfo* remoteOf(const LightDevice* light)
{
    const AccessoryInfo* info = light != nullptr ? light->currentAccessoryInfo() : nullptr;
    const BluetoothInfo* bluetooth = info != nullptr ? info->bluetoothInfo() : nullptr;
    return bluetooth != nullptr ? bluetooth->remoteControl() : nullptr;
}

} // namespace

RemoteSettingsRows::RemoteSettingsRows(const GeneralSettingsWidgets& widgets, SliderTooltipManager& tooltips,
                                       AlertPresenter& alerts, const HelpLinks& helpLinks, QWidget& asker,
                                       QObject* parent)
    : QObject(parent), m_widgets(widgets), m_tooltips(tooltips), m_helpLinks(helpLinks),
      m_pairing(new RemotePairingAction(alerts, asker, this))
{
    connect(m_widgets.pairRemoteButton, &QPushButton::clicked, this, &RemoteSettingsRows::pairRemoteButtonAction);
    connect(m_widgets.autoBrightnessHelpButton, &QPushButton::clicked, this,
            &RemoteSettingsRows::autoBrightnessHelpAction);
    connect(m_widgets.targetLuxValueSlider, &TooltipSlider::action, this, &RemoteSettingsRows::sliderValueChanged);
    // No second request while the light has not answered the first.
    connect(m_pairing, &RemotePairingAction::runningChanged, this, &RemoteSettingsRows::refreshState);
    setLight(nullptr);
}

RemoteSettingsRows::~RemoteSettingsRows() = default;

void RemoteSettingsRows::setLight(LightDevice* light)
{
    m_light = light;
    // The former light's observations end before the new ones begin, so its later changes no
    // longer refresh these rows. m_light is already the new light by then, as the refreshes read
    // from it.
    m_observations.stop();
    m_observations.observe(light,
                           {LightPaths::isRemotePaired, LightPaths::isRemoteConnected,
                            LightPaths::pairingActionLocalizedString, LightPaths::pairedStateLocalizedString},
                           this, &RemoteSettingsRows::refreshState);
    m_observations.observe(light, LightPaths::remoteTargetLux, this, &RemoteSettingsRows::refreshTarget);
    m_observations.observe(light, LightPaths::remoteFirmwareVersion, this, &RemoteSettingsRows::refreshFirmware);
    if (light == nullptr) {
        refreshState();
    }
}

QString RemoteSettingsRows::pairingExplanationLocalizedString() const
{
    // Connected is tested before paired: a remote that is both would otherwise get the text that
    // says it still needs to connect.
    if (m_light && m_light->isRemoteConnected()) {
        return tr("The Pellix uses this Lux level to set the perfect brightness in Auto mode.",
                  "bluetooth auto brightness explanation");
    }
    if (m_light && m_light->isRemotePaired()) {
        return tr("The Pellix is currently only paired and needs to be connected for further configuration.",
                  "bluetooth remote explanation");
    }
    return tr("Click Pair, then hold the remote in front of your light and press button A, B or C for 5 seconds. The "
              "button will remain illuminated when paired.",
              "bluetooth remote explanation");
}

void RemoteSettingsRows::refreshState()
{
    const GeneralSettingsWidgets& w = m_widgets;
    const std::optional<QString> action = m_light ? m_light->pairingActionLocalizedString() : std::nullopt;
    w.pairRemoteButton->setText(action.value_or(QString()));
    // Needs an action to offer and no request under way: while a request runs, the button keeps
    // its text but is disabled.
    w.pairRemoteButton->setEnabled(action.has_value() && !m_pairing->isRunning());
    w.remoteStatusLabel->setText(m_light ? m_light->pairedStateLocalizedString().value_or(tr("Not Paired"))
                                         : QString());
    const std::optional<QString> image = m_light ? m_light->connectedRemoteControlImageName() : std::nullopt;
    // A name that NamedImages does not contain clears the picture just as a missing name does, so
    // the image of an earlier remote does not linger.
    w.remoteStatusImageView->setPixmap(
        image && NamedImages::contains(*image)
            ? NamedImages::pixmap(*image, w.remoteStatusImageView->size(), *w.remoteStatusImageView)
            : QPixmap());
    w.remoteStatusImageView->setToolTip(m_light ? m_light->remoteControlTooltip().value_or(QString()) : QString());
    w.remotePairingExplanationLabel->setText(pairingExplanationLocalizedString());
}

void RemoteSettingsRows::refreshTarget()
{
    const RemoteControlAutoMode* autoMode = autoModeOf(m_light);
    // Without an automatic mode the slider is disabled where it stands, and the label is cleared
    // so that an old level is not read as the present one.
    m_widgets.targetLuxValueSlider->setEnabled(autoMode != nullptr);
    if (autoMode == nullptr) {
        m_widgets.luxValueLabel->clear();
        return;
    }
    m_widgets.targetLuxValueSlider->setDoubleValue(autoMode->targetLuxValue());
    m_widgets.luxValueLabel->setText(autoMode->targetLuxValueLocalizedString());
}

void RemoteSettingsRows::refreshFirmware()
{
    const RemoteControlInfo* remote = remoteOf(m_light);
    m_widgets.remoteFirmwareLabel->setText(remote != nullptr ? remote->firmwareVersionString() : QString());
}

void RemoteSettingsRows::pairRemoteButtonAction()
{
    if (m_light) {
        m_pairing->pairOrUnpair(*m_light);
    }
}

void RemoteSettingsRows::autoBrightnessHelpAction()
{
    m_helpLinks.openLink(VelbrinLinkHelper::remoteAutoBrightnessHelp);
}

void RemoteSettingsRows::sliderValueChanged(TooltipSlider* slider)
{
    m_tooltips.show(slider);
    if (m_light) {
        // Rounded to the nearest whole lux: 339.6 gives 340, where the cast alone would cut it to
        // 339.
        m_light->setRemoteTargetLuxValue(static_cast<int>(std::lround(slider->doubleValue())));
    }
}
