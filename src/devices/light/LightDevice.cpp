/*
 * Builds a light from its parts and carries the calls that replace its records. Four constructors
 * delegate to a fifth, which receives the connection and the traits in their final form. A record
 * setter stores first and emits afterwards, so a slot that reads the light back sees the new
 * record. Going back to confirmed light values or settings runs through the same setters, so
 * listeners hear of it like any other replacement. The Wi-Fi record is kept in the light itself,
 * outside the documents.
 */
#include "devices/light/LightDevice.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/DeviceServices.h"
#include "foundation/config/Preferences.h"
#include "platform/Clock.h"

#include <QUuid>

LightDevice::LightDevice(DeviceManagement& manager, std::optional<NetService> bonjourService, QObject* parent)
    : LightDevice(manager, std::move(bonjourService), nullptr, genericTraits(), parent)
{
}

// The traits are referenced, not copied, so they must outlive the light.
LightDevice::LightDevice(DeviceManagement& manager, std::optional<NetService> bonjourService,
                         const ProductTraits& traits, QObject* parent)
    : LightDevice(manager, std::move(bonjourService), nullptr, referenced(traits), parent)
{
}

// Chosen for temporary or moved traits, which are moved into storage that lives as long as the
// light's pointer to them.
LightDevice::LightDevice(DeviceManagement& manager, std::optional<NetService> bonjourService, ProductTraits&& traits,
                         QObject* parent)
    : LightDevice(manager, std::move(bonjourService), nullptr, owned(std::move(traits)), parent)
{
}

LightDevice::LightDevice(DeviceManagement& manager, std::shared_ptr<USBDevice> usbDevice, const ProductTraits& traits,
                         QObject* parent)
    : LightDevice(manager, std::nullopt, std::move(usbDevice), referenced(traits), parent)
{
}

// The traits go to a base class, which is built before the members, so the class constants are in
// place when the parts are made. The uid is random and new for each object, so it does not
// recognise the same light after a restart.
LightDevice::LightDevice(DeviceManagement& manager, std::optional<NetService> bonjourService,
                         std::shared_ptr<USBDevice> usbDevice, std::shared_ptr<const ProductTraits> traits,
                         QObject* parent)
    // The parts handed the documents before these are made only keep the reference for later.
    : QObject(parent), LightClassConstants(std::move(traits)), m_manager(manager),
      m_uid(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()), m_capabilities(*this),
      m_naming(*this, m_documents), m_transport(*this, std::move(bonjourService), std::move(usbDevice)),
      m_documentHost(*this), m_documents(m_documentHost), m_uploads(m_documentHost, m_documents),
      m_initialization(*this, m_documents), m_reachability(*this), m_editor(*this, m_documents),
      m_linkedControls(*this), m_remotePairing(*this, m_documents)
{
    // Started in the body, once every part exists. The service is read back from the transport
    // because the parameter has been moved from.
    m_reachability.startPinger(m_transport.bonjourService());
}

LightDevice::~LightDevice() = default;

Clock& LightDevice::clock() const
{
    return m_manager.services().clock;
}

const Preferences& LightDevice::preferences() const
{
    return m_manager.services().preferences;
}

void LightDevice::reachAt(const QList<QHostAddress>& addresses)
{
    // Reachability hears of this only when the transport answers true, and is then given the
    // transport's service rather than the addresses.
    if (m_transport.reachAt(addresses)) {
        m_reachability.reachAt(*m_transport.bonjourService());
    }
}

// Documents ----------------------------------------------------------------------------------------------------------

void LightDevice::setCurrentAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo, WholeRecordKey /*key*/)
{
    m_documents.accessoryInfo().setWorking(std::move(accessoryInfo));
    emit currentAccessoryInfoChanged();
}

void LightDevice::setOriginalAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo, WholeRecordKey /*key*/)
{
    m_documents.accessoryInfo().setConfirmed(std::move(accessoryInfo));
    emit originalAccessoryInfoChanged();
}

void LightDevice::setOriginalLightValues(std::unique_ptr<LightValues> values, WholeRecordKey /*key*/)
{
    m_documents.lightValues().setConfirmed(std::move(values));
    emit originalLightValuesChanged();
}

void LightDevice::setOriginalLightSettings(std::unique_ptr<LightSettings> settings, WholeRecordKey /*key*/)
{
    m_documents.lightSettings().setConfirmed(std::move(settings));
    emit originalLightSettingsChanged();
}

void LightDevice::setCurrentLightSettings(std::unique_ptr<LightSettings> settings, WholeRecordKey /*key*/)
{
    m_documents.lightSettings().setWorking(std::move(settings));
    emit currentLightSettingsChanged();
}

void LightDevice::discardUnsentChanges()
{
    // Each document is replaced only when it differs, so those without unsent edits raise no
    // change signal.
    if (m_documents.lightValues().differs()) {
        setCurrentLightValues(m_documents.lightValues().confirmedCopy(), {});
    }
    if (m_documents.lightSettings().differs()) {
        setCurrentLightSettings(m_documents.lightSettings().confirmedCopy(), {});
    }
    // A rename counts like any other edit: the settings window that took it says that light control is off.
    if (supportsSetAccessoryInfo() && currentAccessoryInfo() &&
        !currentAccessoryInfo()->hasSameDisplayName(originalAccessoryInfo())) {
        // Puts back the name alone; the working accessory info is not replaced as a whole here.
        m_uploads.revertDisplayName();
    }
}

void LightDevice::restoreConfirmedLightValues()
{
    // With no confirmed copy yet, the working values stay as they are instead of being replaced by
    // nothing.
    if (std::unique_ptr<LightValues> confirmed = m_documents.lightValues().confirmedCopy()) {
        setCurrentLightValues(std::move(confirmed), {});
    }
}

bool LightDevice::recordDelivery(ChangeDelivery::Event event)
{
    // An event that leaves the delivery state as it was emits nothing, so listeners are not called
    // for each answer of the light.
    if (!m_changeDelivery.handle(event)) {
        return false;
    }
    emit changeNotTakenChanged();
    return true;
}

void LightDevice::setBatteryInfo(std::unique_ptr<BatteryInfo> batteryInfo, WholeRecordKey /*key*/)
{
    m_documents.batteryInfo().setConfirmed(std::move(batteryInfo));
    emit batteryInfoChanged();
}

void LightDevice::setCurrentLightValues(std::unique_ptr<LightValues> values, WholeRecordKey /*key*/)
{
    // Cut before the replacement, so the outgoing values can no longer raise powerOnChanged. On
    // the first call there is no connection yet, and Qt lets that pass.
    disconnect(m_lightIsOnConnection);
    m_documents.lightValues().setWorking(std::move(values));
    // Read back from the slot because the parameter has been moved from; it is null when the light
    // is left without values.
    LightValues* working = m_documents.lightValues().working();
    // Called for null too, so the linked controls learn that there is nothing to observe.
    m_linkedControls.observe(working);
    if (working) {
        m_lightIsOnConnection = connect(working, &LightValues::lightIsOnChanged, this, &LightDevice::powerOnChanged);
    }
    emit currentLightValuesChanged();
    // Emitted at every replacement: the new object may differ in its power state without ever
    // sending lightIsOnChanged for it. Listeners must therefore expect the signal when the state
    // is the same as before.
    emit powerOnChanged();
}

void LightDevice::setWifiInfo(std::unique_ptr<WifiInfo> wifiInfo, WholeRecordKey /*key*/)
{
    m_wifiInfo = std::move(wifiInfo);
    emit wifiInfoChanged();
}

// Shared by boolean members that each have a signal of their own: the caller passes the member and
// the signal that belongs to it.
void LightDevice::changeFlag(bool& flag, bool value, void (LightDevice::*changed)())
{
    // Setting true over true ends here, without a signal.
    if (value == flag) {
        return;
    }
    // Stored before the signal goes out, so a slot reads the new value, and one that sets the same
    // value again stops at the check above instead of looping.
    flag = value;
    emit(this->*changed)();
}
