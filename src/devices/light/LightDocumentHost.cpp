/*
 * Gives document-handling code a narrow view of one light: its state, its request channel, its
 * stored documents and its manager. Most calls pass straight through to the light, so the host
 * keeps no document state of its own. Arriving documents are handed over by unique_ptr and stored
 * as the light's original or current copies. Three calls do more: isBusy combines several flags,
 * pushesChanges may open the WebSocket channel, and adoptCurrentAccessoryInfo refreshes what the
 * light derives from the info.
 */
#include "devices/light/LightDocumentHost.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightDevice.h"
#include "devices/light/LightSceneServices.h"
#include "devices/light/ReplyHelpers.h"

QObject& LightDocumentHost::replyContext()
{
    return m_light;
}

Clock& LightDocumentHost::clock() const
{
    return m_light.clock();
}

const Preferences& LightDocumentHost::preferences() const
{
    return m_light.preferences();
}

// One of these conditions is enough: a reachable, visible light is still busy while it initialises
// or receives firmware.
bool LightDocumentHost::isBusy() const
{
    return m_light.initializing() || !m_light.reachable() || m_light.hidden() || m_light.isSendingFirmware();
}

bool LightDocumentHost::lightValuesHeld() const
{
    return m_light.lightValuesHeld();
}

// Not a plain query: it creates or reconnects the WebSocket channel of a light that supports one.
// That start also returns true while a failed creation waits for its next try, so the answer does
// not prove an open socket. It returns false without a valid URL or certificate folder, and then
// USB reports decide.
bool LightDocumentHost::pushesChanges()
{
    return (m_light.supportsWebSockets() && m_light.startWebSocketConnection()) || m_light.supportsUSBReports();
}

bool LightDocumentHost::hasBattery() const
{
    return m_light.hasBattery();
}

bool LightDocumentHost::supportsSetAccessoryInfo() const
{
    return m_light.supportsSetAccessoryInfo();
}

bool LightDocumentHost::useJavascriptScenes() const
{
    return m_light.useJavascriptScenes();
}

bool LightDocumentHost::fastSwitchesJavascriptScenes() const
{
    return m_light.fastSwitchesJavascriptScenes();
}

// The generator belongs to the manager's services, not to this light.
SceneGenerator* LightDocumentHost::sceneGenerator()
{
    return m_light.manager().services().scenes.generator();
}

QString LightDocumentHost::description() const
{
    return m_light.description();
}

std::shared_ptr<DeviceRequest> LightDocumentHost::createRequest(RequestMethod method, RequestUrl path) const
{
    return m_light.createRequest(method, path);
}

std::shared_ptr<DeviceRequest> LightDocumentHost::createRequest(RequestMethod method, RequestUrl path,
                                                                const QByteArray& body) const
{
    return m_light.createRequest(method, path, body);
}

RequestSendable* LightDocumentHost::deviceConnection()
{
    return m_light.deviceConnection();
}

DecodingOptions LightDocumentHost::decodingOptions() const
{
    return m_light.decodingOptions();
}

EncodingOptions LightDocumentHost::encodingOptions() const
{
    return m_light.encodingOptions();
}

void LightDocumentHost::setOriginalLightValues(std::unique_ptr<LightValues> values)
{
    m_light.setOriginalLightValues(std::move(values), {});
}

void LightDocumentHost::setCurrentLightValues(std::unique_ptr<LightValues> values)
{
    m_light.setCurrentLightValues(std::move(values), {});
}

void LightDocumentHost::setOriginalLightSettings(std::unique_ptr<LightSettings> settings)
{
    m_light.setOriginalLightSettings(std::move(settings), {});
}

void LightDocumentHost::setCurrentLightSettings(std::unique_ptr<LightSettings> settings)
{
    m_light.setCurrentLightSettings(std::move(settings), {});
}

void LightDocumentHost::setOriginalAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo)
{
    m_light.setOriginalAccessoryInfo(std::move(accessoryInfo), {});
}

// The info is stored first, so that the hidden state and the display name are updated with the new
// one in place.
void LightDocumentHost::adoptCurrentAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo)
{
    m_light.setCurrentAccessoryInfo(std::move(accessoryInfo), {});
    m_light.updateHiddenState();
    m_light.adoptDisplayName();
    // The stored info is checked again because a null argument leaves none to read. The Wi-Fi part
    // is handed on as a copy, so the accessory info keeps its own.
    if (m_light.supportsSetAccessoryInfo() && m_light.currentAccessoryInfo()) {
        m_light.setWifiInfo(ReplyHelpers::copyOf(m_light.currentAccessoryInfo()->wifiInfo()), {});
    }
}

void LightDocumentHost::setBatteryInfo(std::unique_ptr<BatteryInfo> batteryInfo)
{
    m_light.setBatteryInfo(std::move(batteryInfo), {});
}

void LightDocumentHost::adoptDisplayName()
{
    m_light.adoptDisplayName();
}

void LightDocumentHost::updateApiForbidden(bool forbidden)
{
    m_light.updateApiForbidden(forbidden);
}

void LightDocumentHost::willChangeCurrentLightValues(const LightValues& values)
{
    m_light.willChangeCurrentLightValues(values);
}

// The light's address goes along, so the manager knows which light the event concerns.
void LightDocumentHost::report(DeviceEvent event)
{
    m_light.manager().report(event, &m_light);
}

void LightDocumentHost::reportInitialized()
{
    m_light.manager().deviceInitialized(&m_light);
}

bool LightDocumentHost::recordDelivery(ChangeDelivery::Event event)
{
    return m_light.recordDelivery(event);
}

// The manager decides this, not the light, which is only passed along for the question.
bool LightDocumentHost::shouldDownloadBluetoothPairing()
{
    return m_light.manager().shouldDownloadBluetoothPairing(&m_light);
}

void LightDocumentHost::requestGetBLEPairing(PairingCompletion completionHandler)
{
    m_light.requestGetBLEPairing(std::move(completionHandler));
}
