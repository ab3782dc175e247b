/*
 * Runs the general tab: it builds the widgets, hands the light to the three groups of rows and
 * decides which rows and buttons are offered. Changes of the light arrive through the observations
 * made in startObserving() and end in the refresh methods, with refreshRows() collecting the
 * inputs for the visibility of the whole tab. Edits go the other way, from the connections made in
 * connectControls() to the light, the collapsed sections or the firmware update flow. Where a
 * refresh sets a checked state, it blocks the button's signals so that showing a state is not
 * taken for an edit.
 */
#include "ui/settings/GeneralDeviceSettingsViewController.h"

#include "devices/firmware/FirmwareUpdater.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightPaths.h"
#include "devices/manager/DeviceManager.h"
#include "devices/manager/ReturningLightNames.h"
#include "foundation/accessoryinfo/TextLimits.h"
#include "ui/kit/AlertPresenter.h"
#include "ui/kit/HandledInput.h"
#include "ui/kit/OptionModifier.h"
#include "ui/presentation/LightHiding.h"
#include "ui/presentation/LightStatusTexts.h"
#include "ui/presentation/VelbrinLinkHelper.h"
#include "ui/settings/BatteryAndLEDSettingsRows.h"
#include "ui/settings/FirmwareUpdateFlow.h"
#include "ui/settings/GeneralSettingsAlerts.h"
#include "ui/settings/PowerOnSettingsRows.h"
#include "ui/settings/RemoteSettingsRows.h"
#include "ui/settings/SettingsNameField.h"
#include "ui/sliders/SliderTooltipManager.h"
#include "ui/sliders/SliderTooltipTextField.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <utility>

namespace {

using Section = GeneralSettingsSection;

// A product that takes no firmware from us is never offered an update, not even a forced one.
bool refusesFirmware(const LightDevice* light)
{
    return light != nullptr && !light->receivesFirmware();
}

// The label's text and the visibility of its row both come from here, so the two agree. A light
// without accessory info passes a null power info on and still gets an answer.
std::optional<QString> powerModeInfoOf(const LightDevice* light)
{
    if (light == nullptr) {
        return std::nullopt;
    }
    const AccessoryInfo* info = light->currentAccessoryInfo();
    return LightStatusTexts::powerModeInfo(light->supportsProperPowerMode(),
                                           info != nullptr ? info->powerInfo() : nullptr, light->maximumBrightness());
}

} // namespace

// The row groups take references to the widgets and the tooltip manager, so both have to be
// initialised before them.
GeneralDeviceSettingsViewController::GeneralDeviceSettingsViewController(const LightSettingsServices& services,
                                                                         QWidget* parent)
    : DeviceSettingsViewController(services.interface.deviceManager, parent), m_services(services),
      m_sections(services.interface.preferences),
      m_widgets(GeneralSettingsLayout::build(*this, services.interface.preferences.store())),
      m_sliderTooltipManager(std::make_unique<SliderTooltipManager>(this, services.interface.clock)),
      m_powerOnRows(std::make_unique<PowerOnSettingsRows>(m_widgets, *m_sliderTooltipManager)),
      m_batteryAndLEDRows(std::make_unique<BatteryAndLEDSettingsRows>(
          m_widgets, *m_sliderTooltipManager, services.interface.alerts, services.interface.preferences,
          services.interface.helpLinks, *this)),
      m_remoteRows(std::make_unique<RemoteSettingsRows>(m_widgets, *m_sliderTooltipManager, services.interface.alerts,
                                                        services.interface.helpLinks, *this))
{
    setColorPicker(m_widgets.colorPicker);
    m_widgets.nameTextField->setMaxLength(static_cast<int>(TextLimits::maximumTextLength));
    // A help button whose article cannot be opened would do nothing: it is not offered.
    m_widgets.maxBrightnessHelpButton->setHidden(
        !services.interface.helpLinks.canOpen(VelbrinLinkHelper::usbMaxBrightnessHelp));
    m_canOpenAutoBrightnessHelp = services.interface.helpLinks.canOpen(VelbrinLinkHelper::remoteAutoBrightnessHelp);
    connectControls();
    m_sections.observe(this, [this] {
        refreshSections();
        refreshRows();
    });
    // The first fill happens without a light: the rows are then chosen from the collapsed sections
    // and the defaults of the inputs.
    refreshSections();
    refreshRows();
}

GeneralDeviceSettingsViewController::~GeneralDeviceSettingsViewController()
{
    // Done here because the call still reaches this class's stopObserving(), which uses the row
    // groups and the observations while these members exist.
    setRepresentedObject(nullptr);
}

void GeneralDeviceSettingsViewController::connectControls()
{
    const GeneralSettingsWidgets& w = m_widgets;
    connect(w.nameTextField, &SettingsNameField::commitRequested, this,
            &GeneralDeviceSettingsViewController::commitName);
    connect(w.identifyButton, &QPushButton::clicked, this, [this] {
        if (LightDevice* light = lightDevice()) {
            light->identify();
        }
    });
    connect(w.updateFirmwareButton, &QPushButton::clicked, this, &GeneralDeviceSettingsViewController::updateFirmware);
    connect(w.forceFirmwareUpdateButton, &QPushButton::clicked, this,
            &GeneralDeviceSettingsViewController::updateToUserSelectedFirmware);
    connect(w.hideCheckBox, &QCheckBox::toggled, this, &GeneralDeviceSettingsViewController::toggleDeviceHiddenAction);
    for (int index = 0; index < generalSettingsSectionCount; ++index) {
        // Toggled, not clicked: a screen reader's toggle action changes the state without a click.
        connect(w.sectionButtons[static_cast<std::size_t>(index)], &QToolButton::toggled, this,
                [this, section = static_cast<Section>(index)](bool expanded) {
                    // The button's checked state means expanded and the store keeps collapsed,
                    // hence the negation: checking a button stores false for its section.
                    m_sections.setCollapsed(section, !expanded);
                });
    }
}

// Lifecycle ------------------------------------------------------------------------------------------------------

void GeneralDeviceSettingsViewController::startObserving()
{
    // The base goes first and registers with the manager; the rows and observations below then
    // take the light that the base has already stored.
    DeviceSettingsViewController::startObserving();
    LightDevice* light = lightDevice();
    m_powerOnRows->setLight(light);
    m_batteryAndLEDRows->setLight(light);
    m_remoteRows->setLight(light);
    using Self = GeneralDeviceSettingsViewController;
    m_observations.stop();
    m_observations.observe(light, LightPaths::name, this, &Self::refreshName);
    m_observations.observe(light, LightPaths::hidden, this, &Self::refreshHidden);
    m_observations.observe(light, {LightPaths::isRemoteConnected, LightPaths::powerOnBehavior}, this,
                           &Self::refreshRows);
    m_observations.observe(light, LightPaths::firmwareBuildNumber, this, &Self::firmwareDidChange);
    m_observations.observe(light, LightPaths::reachable, this, &Self::refreshReachable);
    // The manager lets go of a light whose service went: nothing is offered until it finds the light again.
    if (light != nullptr) {
        // Qt clears QPointers before it emits destroyed(), so lightDevice() is already null in the
        // slot, and the identify and update buttons are disabled. Stopping m_observations does not
        // end this connection; if a former light dies later, the slot only refreshes for the light
        // then shown.
        connect(light, &QObject::destroyed, this, &Self::refreshReachable);
    }
    m_observations.observe(light, {LightPaths::powerMode, LightPaths::maximumBrightness}, this,
                           &Self::refreshPowerSupply);
    // The address and the placeholder are read once for each light set, as no observation here
    // covers them.
    m_widgets.ipAddressLabel->setText(light != nullptr ? light->ipAddress().value_or(QString()) : QString());
    m_widgets.nameTextField->setPlaceholderText(light != nullptr ? light->internalName() : QString());
}

void GeneralDeviceSettingsViewController::stopObserving()
{
    // Runs before the base replaces m_light, so lightDevice() still gives the old light here if
    // its object exists.
    DeviceSettingsViewController::stopObserving();
    m_observations.stop();
    m_powerOnRows->setLight(nullptr);
    m_batteryAndLEDRows->setLight(nullptr);
    m_remoteRows->setLight(nullptr);
}

void GeneralDeviceSettingsViewController::refreshRepresentedObject()
{
    // Only the firmware controls are read again on a report. The name field is left alone, and the
    // rest follows through the observations.
    refreshFirmware();
}

void GeneralDeviceSettingsViewController::showEvent(QShowEvent* event)
{
    DeviceSettingsViewController::showEvent(event);
    refreshFirmware();
    // While its settings are open, the light's accessory info is polled more often.
    if (LightDevice* light = lightDevice()) {
        light->updateAccessoryInfoPollIntervalManagerContext(AccessoryInfoPollIntervalManager::Context::settings);
    }
}

QWidget* GeneralDeviceSettingsViewController::firstControl() const
{
    return m_widgets.nameTextField;
}

// What the tab offers ----------------------------------------------------------------------------------------------

void GeneralDeviceSettingsViewController::setAllowForcedFirmwareUpdates(bool allow)
{
    m_allowForcedFirmwareUpdates = allow;
    // Both refreshes are needed: this one sets the buttons' enabled state and the label, the next
    // one the visible rows, and both depend on the flag just changed.
    refreshFirmware();
    refreshRows();
}

bool GeneralDeviceSettingsViewController::isFirmwareUpdateAvailable() const
{
    const LightDevice* light = lightDevice();
    if (light == nullptr || refusesFirmware(light)) {
        return false;
    }
    // With forced updates allowed, a light that already has the newest firmware still counts as
    // having an update; the refusal above wins over the flag.
    return m_allowForcedFirmwareUpdates || light->isFirmwareUpdateAvailable();
}

bool GeneralDeviceSettingsViewController::showRemoteControlFirmware() const
{
    const LightDevice* light = lightDevice();
    return light != nullptr && m_allowForcedFirmwareUpdates && light->isRemoteConnected();
}

bool GeneralDeviceSettingsViewController::showIPAddress() const
{
    const LightDevice* light = lightDevice();
    // Without a light the row counts as shown; it goes only for a light that has a USB device.
    return light == nullptr || light->usbDevice() == nullptr;
}

void GeneralDeviceSettingsViewController::refreshRows()
{
    // Without a light the fields filled in the block below keep their defaults. The inputs after
    // it are set either way, because their helpers accept a missing light.
    GeneralSettingsRowVisibility::Inputs inputs;
    if (const LightDevice* light = lightDevice()) {
        inputs.hasBattery = light->hasBattery();
        inputs.supportsRemoteControl = light->supportsRemoteControl();
        inputs.isRemoteConnected = light->isRemoteConnected();
        inputs.canOpenAutoBrightnessHelp = m_canOpenAutoBrightnessHelp;
        inputs.supportsWifiLEDSetting = light->supportsWifiLEDSetting();
        inputs.supportsFavouriteLEDSetting = light->supportsFavouriteLEDSetting();
        if (const LightSettings* settings = light->currentLightSettings()) {
            inputs.powerOnBehavior = settings->powerOnBehavior();
        }
    }
    inputs.collapsed = m_sections.collapsed();
    inputs.colorTemperatureBased = colorTemperatureBased();
    inputs.hasPowerModeInfo = powerModeInfoOf(lightDevice()).has_value();
    inputs.isFirmwareUpdateAvailable = isFirmwareUpdateAvailable();
    inputs.showRemoteControlFirmware = showRemoteControlFirmware();
    inputs.showIPAddress = showIPAddress();
    const GeneralSettingsRowVisibility::Rows shown = GeneralSettingsRowVisibility::shownRows(inputs);
    for (int index = 0; index < generalSettingsRowCount; ++index) {
        // Row and bit share one index: if bit 3 of the result is clear, rows[3] is hidden. A new
        // row therefore needs the same position in both.
        m_widgets.rows[static_cast<std::size_t>(index)]->setHidden(!shown.test(static_cast<std::size_t>(index)));
    }
}

void GeneralDeviceSettingsViewController::refreshSections()
{
    for (int index = 0; index < generalSettingsSectionCount; ++index) {
        QToolButton* button = m_widgets.sectionButtons[static_cast<std::size_t>(index)];
        const bool expanded = !m_sections.isCollapsed(static_cast<Section>(index));
        // Without the blocker, setChecked() would emit toggled and the handler from
        // connectControls() would write to m_sections while its state is being shown.
        const QSignalBlocker blocker(button);
        button->setChecked(expanded);
        button->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    }
}

void GeneralDeviceSettingsViewController::refreshName()
{
    // Without a light the field keeps its text, since a name typed then can still be committed by
    // serial number in commitName().
    if (const LightDevice* light = lightDevice()) {
        m_widgets.nameTextField->showName(light->name());
    }
}

void GeneralDeviceSettingsViewController::refreshHidden()
{
    const LightDevice* light = lightDevice();
    // An unblocked setChecked(true) would run toggleDeviceHiddenAction() and ask the user to
    // confirm hiding a light that is already hidden.
    const QSignalBlocker blocker(m_widgets.hideCheckBox);
    m_widgets.hideCheckBox->setChecked(light != nullptr && light->hidden());
}

void GeneralDeviceSettingsViewController::firmwareDidChange()
{
    refreshFirmware();
    // Whether an update is available also feeds the row visibility, so refreshing the buttons and
    // label alone would leave the rows stale.
    refreshRows();
}

void GeneralDeviceSettingsViewController::refreshReachable()
{
    const LightDevice* light = lightDevice();
    m_widgets.identifyButton->setEnabled(light != nullptr && light->reachable());
    // The update buttons depend on reachability too, and refreshFirmware() reads it for itself.
    refreshFirmware();
}

void GeneralDeviceSettingsViewController::refreshFirmware()
{
    const LightDevice* light = lightDevice();
    const bool available = isFirmwareUpdateAvailable();
    // An update talks to the light from its first step: it waits while the light is away.
    const bool reachable = light != nullptr && light->reachable();
    for (QPushButton* button : {m_widgets.updateFirmwareButton, m_widgets.forceFirmwareUpdateButton}) {
        // An available update on an unreachable light leaves both buttons visible but disabled,
        // while the label below still names the version.
        button->setEnabled(available && reachable);
        button->setHidden(refusesFirmware(light));
    }
    const AccessoryInfo* info = light != nullptr ? light->currentAccessoryInfo() : nullptr;
    // The first version comes from the light, the second from its accessory info: with 1.5 and 1.4
    // the label reads "1.5 available (this light has 1.4)". Without accessory info there is
    // nothing to compare, so the label is empty. An available update implies a light, so the
    // pointer needs no further check here.
    m_widgets.availableFirmwareLabel->setText(
        available && info != nullptr ? tr("%1 available (this light has %2)")
                                           .arg(light->firmwareDisplayVersion(), info->firmwareDisplayVersion())
                                     : QString());
}

void GeneralDeviceSettingsViewController::refreshPowerSupply()
{
    m_widgets.maximumBrightnessLabel->setText(powerModeInfoOf(lightDevice()).value_or(QString()));
    // The row appears or goes with the text, and the maximum brightness or power mode may just
    // have changed whether there is one.
    refreshRows();
}

// Actions --------------------------------------------------------------------------------------------------------

void GeneralDeviceSettingsViewController::commitName()
{
    // No value means there is no edit to commit, and the light's name is left untouched.
    const std::optional<QString> typed = m_widgets.nameTextField->takeEdit();
    if (!typed) {
        return;
    }
    LightDevice* light = lightDevice();
    if (light != nullptr) {
        ReturningLightNames::rename(*light, *typed);
        // Shows the name the light reports after the renaming, not the raw text that was typed.
        refreshName();
    } else if (const std::optional<QString>& serialNumber = lightSerialNumber()) {
        // The manager let go of the light's object as its service went: it gives the name to the object it makes
        // for the light once it is back, which this tab then follows, whether the window is still open or not.
        deviceManager().nameReturningLight(*serialNumber, *typed);
    }
}

void GeneralDeviceSettingsViewController::toggleDeviceHiddenAction(bool on)
{
    LightDevice* light = lightDevice();
    if (light == nullptr) {
        return;
    }
    if (on) {
        // Only hiding asks first; showing the light again takes effect at once.
        LightHiding::confirmAndHide(*light, m_services.interface.alerts, this);
    } else {
        light->setHidden(false);
    }
    // The check box shows what became of the light, also when the user declined.
    refreshHidden();
}

void GeneralDeviceSettingsViewController::updateFirmware()
{
    LightDevice* light = lightDevice();
    if (light == nullptr) {
        return;
    }
    // With the modifier held, the update button does the same as the forced update button. That
    // path checks the battery itself, so returning early skips no check.
    if (OptionModifier::isHeld(m_services.input.modifiers())) {
        updateToUserSelectedFirmware();
        return;
    }
    std::unique_ptr<FirmwareUpdate> image = FirmwareUpdater::forLight(*light).latestFirmwareUpdate();
    // The flow tells the user that the program has no image for the light.
    if (!image) {
        // Comes before the battery check because nothing is installed without an image: the user
        // learns that there is none, whatever the battery's state.
        m_services.firmwareUpdates.startFirmwareUpdate(*light, nullptr, *window());
        return;
    }
    if (refuseForBattery(*light)) {
        return;
    }
    // Ownership of the image passes to the flow, so the local pointer is empty after this call.
    m_services.firmwareUpdates.startFirmwareUpdate(*light, std::move(image), *window());
}

void GeneralDeviceSettingsViewController::updateToUserSelectedFirmware()
{
    LightDevice* light = lightDevice();
    // Asked before the file is: the battery decides whatever the image.
    if (light == nullptr || refuseForBattery(*light)) {
        return;
    }
    m_services.firmwareUpdates.updateToUserSelectedFirmware(*light, *window());
}

// Returns true when the update must not go on, after telling the user why, so callers simply
// return. A light without a battery passes, and so does one whose battery info allows the update;
// a light with a battery but no battery info yet is refused.
bool GeneralDeviceSettingsViewController::refuseForBattery(const LightDevice& light)
{
    // A light whose battery runs out while it takes an image may not start again: it is updated on its adapter, or
    // on a battery that has more than the minimum, and only once it said which.
    if (!light.hasBattery() || (light.batteryInfo() != nullptr && light.batteryInfo()->allowFirmwareUpdate())) {
        return false;
    }
    m_services.interface.alerts.runAlert(GeneralSettingsAlerts::lowBattery(light.name()), this);
    return true;
}
