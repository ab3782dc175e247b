/*
 * Keeps a settings view tied to one light and registered with the device manager while it holds
 * one. setRepresentedObject() is the one place where the light changes: it stops the old
 * observations, stores the new light with its serial number, then starts observing again. The
 * manager's reports enter through deviceDidConnect() and batteryInfoDidChange() and meet in
 * updateRepresentedObject(), which re-reads the same object or moves to a new one with the same
 * serial number. The flag m_observing pairs startObserving() with stopObserving().
 */
#include "ui/settings/DeviceSettingsViewController.h"

#include "devices/light/LightDevice.h"
#include "devices/light/LightPaths.h"
#include "devices/manager/DeviceManager.h"
#include "devices/products/ProductFamilies.h"
#include "foundation/colour/ColourHelpers.h"
#include "ui/colorpicker/LumidockColorPicker.h"
#include "ui/kit/WindowKeys.h"
#include "ui/presentation/LightStatusTexts.h"

namespace {

std::optional<QString> serialNumberOf(const LightDevice* light)
{
    if (light == nullptr || light->currentAccessoryInfo() == nullptr) {
        return std::nullopt;
    }
    return light->currentAccessoryInfo()->serialNumber();
}

} // namespace

DeviceSettingsViewController::DeviceSettingsViewController(DeviceManager& manager, QWidget* parent)
    : QWidget(parent), m_manager(manager)
{
}

DeviceSettingsViewController::~DeviceSettingsViewController()
{
    // By now the subclass part is gone, so only the base's own step can run: leaving the manager's
    // clients. The flag is already false when the subclass cleared its light.
    if (m_observing) {
        DeviceSettingsViewController::stopObserving();
    }
}

LightDevice* DeviceSettingsViewController::representedObject() const
{
    return m_light;
}

LightDevice* DeviceSettingsViewController::lightDevice() const
{
    return m_light;
}

LumidockColorPicker* DeviceSettingsViewController::colorPicker() const
{
    return m_colorPicker;
}

void DeviceSettingsViewController::setColorPicker(LumidockColorPicker* picker)
{
    m_colorPicker = picker;
}

void DeviceSettingsViewController::setRepresentedObject(LightDevice* light)
{
    if (m_observing) {
        // Cleared before the virtual call, so that a nested change of the light from within
        // stopObserving() would not stop a second time.
        m_observing = false;
        stopObserving();
    }
    m_identityObservation.stop();
    m_light = light;
    // Clearing the light also forgets its serial number, so later reports match nothing. When the
    // light's object is merely destroyed, only m_light turns null and the number stays for the
    // match in updateRepresentedObject().
    m_serialNumber = serialNumberOf(light);
    // A strip's picker starts on the colour the strip starts with.
    const LightSettings* settings = light != nullptr ? light->currentLightSettings() : nullptr;
    if (m_colorPicker && settings != nullptr && isAnyStranoDevice(*light)) {
        if (const std::optional<QColor> colour = powerOnColor(*settings)) {
            m_colorPicker->setColor(*colour, true, false);
        }
    }
    if (light != nullptr) {
        m_identityObservation.observe(light, LightPaths::serialNumber, this,
                                      &DeviceSettingsViewController::applyLightIdentity);
        m_observing = true;
        startObserving();
    }
    emit representedObjectChanged();
}

void DeviceSettingsViewController::applyLightIdentity()
{
    const std::optional<QString> serialNumber = serialNumberOf(m_light);
    // A light without accessory info keeps the picker's and the window's last identity.
    if (!serialNumber) {
        return;
    }
    m_serialNumber = serialNumber;
    if (m_colorPicker) {
        m_colorPicker->setDeviceIdentifier(serialNumber);
    }
    // QWidget::window() returns the widget itself while it has no parent window, and then there is
    // no title to set. A serial number was found above, so m_light is not null here.
    if (window() != this) {
        window()->setWindowTitle(LightStatusTexts::settingsWindowTitle(m_light->typeName()));
    }
}

bool DeviceSettingsViewController::colorTemperatureBased() const
{
    return m_light && isAnyVantorDevice(*m_light);
}

std::optional<QColor> DeviceSettingsViewController::powerOnColor(const LightSettings& settings)
{
    if (settings.powerOnTemperatureBased()) {
        return std::nullopt;
    }
    return ColourHelpers::fromVelbrinHsb(settings.powerOnHue(), settings.powerOnSaturation(),
                                         settings.powerOnBrightness(), true);
}

bool DeviceSettingsViewController::shouldCloseWindow()
{
    return true;
}

QWidget* DeviceSettingsViewController::firstControl() const
{
    return WindowKeys::firstTabStop(*this);
}

bool DeviceSettingsViewController::needsDeviceUpdates() const
{
    // A controller not yet placed in a window asks for no polling, even if it is itself visible.
    return window() != this && window()->isVisible();
}

void DeviceSettingsViewController::deviceDidConnect(LightDevice* device)
{
    updateRepresentedObject(device);
}

void DeviceSettingsViewController::batteryInfoDidChange(LightDevice* device)
{
    updateRepresentedObject(device);
}

void DeviceSettingsViewController::updateRepresentedObject(LightDevice* device)
{
    if (device == nullptr) {
        return;
    }
    if (device == m_light) {
        refreshRepresentedObject();
        return;
    }
    // Another object is this light only with the same serial number: a light that has none yet cannot be told
    // from any other.
    const std::optional<QString> serialNumber = serialNumberOf(device);
    // Two empty optionals compare equal, so the first test is needed: without it, a device with no
    // number would replace a light with no number.
    if (serialNumber && serialNumber == m_serialNumber) {
        setRepresentedObject(device);
    }
}

void DeviceSettingsViewController::startObserving()
{
    m_manager.addClient(*this);
}

void DeviceSettingsViewController::stopObserving()
{
    m_manager.removeClient(*this);
}
