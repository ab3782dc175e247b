#include "devices/light/DocumentExchange.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/LightDevice.h"
#include "devices/light/ReplyHelpers.h"
#include "foundation/config/DefaultsKeys.h"
#include "foundation/config/Preferences.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/RequestSendable.h"
#include "platform/Clock.h"

#include <QPointer>

namespace {

// A reply with a document and status 200; anything else ends the poll as failed.
template <typename T>
bool isUsableReply(const std::unique_ptr<T>& record, const std::optional<HttpResponse>& response,
                   const DocumentExchange::PollCompletion& completion)
{
    if (record && ReplyHelpers::hasStatus(response, 200)) {
        return true;
    }
    ReplyHelpers::complete(completion, false);
    return false;
}

} // namespace

DocumentExchange::DocumentExchange(LightDevice& light)
    : m_light(light), m_lightValuesPollInterval(m_light.preferences().seconds(DefaultsKey::lightValuesPollInterval)),
      m_lightSettingsPollInterval(m_light.preferences().seconds(DefaultsKey::lightSettingsPollInterval)),
      m_batteryInfoPollInterval(m_light.preferences().seconds(DefaultsKey::batteryInfoPollInterval))
{
    const Clock::TimePoint now = m_light.clock().now();
    m_lightValues.setLastPollTime(now);
    m_lightSettings.setLastPollTime(now);
    m_accessoryInfo.setLastPollTime(now);
    m_batteryInfo.setLastPollTime(now);
}

void DocumentExchange::clearInFlight()
{
    m_lightSettings.setInFlight(false);
    m_lightValues.setInFlight(false);
    m_accessoryInfo.setInFlight(false);
}

// Polls --------------------------------------------------------------------------------------------------------------

void DocumentExchange::receiveDataFromDevicesIfNeeded()
{
    if (m_light.initializing() || !m_light.reachable() || m_light.hidden() || m_light.isSendingFirmware() ||
        m_light.preventUpload()) {
        return;
    }
    // Such a light pushes its changes; asking would only repeat them.
    if (m_light.supportsWebSockets() && m_light.startWebSocketConnection()) {
        return;
    }
    if (m_light.supportsUSBReports()) {
        return;
    }
    const Clock::TimePoint now = m_light.clock().now();
    if (m_lightValues.isPollDue(now, m_lightValuesPollInterval)) {
        requestGetLightValues({});
        m_lightValues.setLastPollTime(now);
    } else if (m_lightSettings.isPollDue(now, m_lightSettingsPollInterval)) {
        requestGetLightSettings({});
        m_lightSettings.setLastPollTime(now);
    } else if (m_accessoryInfo.isPollDue(now, m_accessoryInfoPollIntervalManager.interval(m_light.preferences()))) {
        requestGetAccessoryInfo({});
        m_accessoryInfo.setLastPollTime(now);
    } else if (m_light.hasBattery() && m_batteryInfo.isPollDue(now, m_batteryInfoPollInterval)) {
        requestGetBatteryInfo({});
        m_batteryInfo.setLastPollTime(now);
    }
}

template <typename T>
void DocumentExchange::poll(RequestUrl path, DocumentSlot<T>* guarded, ReceivedHandler<T> handler,
                            PollCompletion completionHandler)
{
    if (guarded && guarded->inFlight()) {
        ReplyHelpers::complete(completionHandler, false);
        return;
    }
    const std::shared_ptr<DeviceRequest> request = m_light.createRequest(RequestMethod::get, path);
    if (!request) {
        ReplyHelpers::complete(completionHandler, false);
        return;
    }
    if (guarded) {
        guarded->setInFlight(true);
    }
    const bool sent = ReplyHelpers::sendDecoding<T>(
        m_light, request,
        [guarded, handler, completionHandler](LightDevice& light, std::unique_ptr<T> record,
                                              const std::optional<HttpResponse>& response,
                                              const std::optional<TransportError>&) {
            // The slot belongs to the light, which is still there.
            if (guarded) {
                guarded->setInFlight(false);
            }
            (light.documentExchange().*handler)(std::move(record), response, completionHandler);
        });
    if (!sent) {
        if (guarded) {
            guarded->setInFlight(false);
        }
        ReplyHelpers::complete(completionHandler, false);
    }
}

void DocumentExchange::requestGetLightValues(PollCompletion completionHandler)
{
    poll<LightValues>(RequestUrl::lights, &m_lightValues, &DocumentExchange::lightValuesReceived,
                      std::move(completionHandler));
}

void DocumentExchange::requestGetLightSettings(PollCompletion completionHandler)
{
    poll<LightSettings>(RequestUrl::lightsSettings, &m_lightSettings, &DocumentExchange::lightSettingsReceived,
                        std::move(completionHandler));
}

void DocumentExchange::requestGetAccessoryInfo(PollCompletion completionHandler)
{
    poll<AccessoryInfo>(RequestUrl::accessoryInfo, &m_accessoryInfo, &DocumentExchange::accessoryInfoReceived,
                        std::move(completionHandler));
}

void DocumentExchange::requestGetBatteryInfo(PollCompletion completionHandler)
{
    poll<BatteryInfo>(RequestUrl::batteryInfo, nullptr, &DocumentExchange::batteryInfoReceived,
                      std::move(completionHandler));
}

void DocumentExchange::lightValuesReceived(std::unique_ptr<LightValues> values,
                                           const std::optional<HttpResponse>& response,
                                           const PollCompletion& completionHandler)
{
    if (!values || !response) {
        ReplyHelpers::complete(completionHandler, false);
        return;
    }
    if (response->statusCode == 403) {
        LD_LOG(Info, Network, QStringLiteral("got %1 (API forbidden)").arg(response->statusCode));
        m_light.updateApiForbidden(true);
        ReplyHelpers::complete(completionHandler, false);
        return;
    }
    if (response->statusCode != 200) {
        ReplyHelpers::complete(completionHandler, false);
        return;
    }
    if (!m_lightValues.isConfirmed(*values)) {
        std::unique_ptr<LightValues> working = values->copy();
        m_light.setOriginalLightValues(std::move(values));
        if (!m_lightValues.isWorking(*working)) {
            m_light.manager().report(DeviceEvent::deviceConfigurationWillChange, &m_light);
            m_light.willChangeCurrentLightValues(*working);
            m_light.setCurrentLightValues(std::move(working));
            m_light.manager().report(DeviceEvent::deviceConfigurationDidChange, &m_light);
        }
    }
    m_light.updateApiForbidden(false);
    ReplyHelpers::complete(completionHandler, true);
}

void DocumentExchange::lightSettingsReceived(std::unique_ptr<LightSettings> settings,
                                             const std::optional<HttpResponse>& response,
                                             const PollCompletion& completionHandler)
{
    if (!isUsableReply(settings, response, completionHandler)) {
        return;
    }
    if (!m_lightSettings.isConfirmed(*settings)) {
        std::unique_ptr<LightSettings> working = settings->copy();
        m_light.setOriginalLightSettings(std::move(settings));
        if (!m_lightSettings.isWorking(*working)) {
            m_light.setCurrentLightSettings(std::move(working));
            m_light.manager().report(DeviceEvent::deviceSettingsDidChange, &m_light);
        }
    }
    ReplyHelpers::complete(completionHandler, true);
}

void DocumentExchange::accessoryInfoReceived(std::unique_ptr<AccessoryInfo> accessoryInfo,
                                             const std::optional<HttpResponse>& response,
                                             const PollCompletion& completionHandler)
{
    if (!isUsableReply(accessoryInfo, response, completionHandler)) {
        return;
    }
    if (!m_light.manager().shouldDownloadBluetoothPairing(&m_light)) {
        applyAccessoryInfo(std::move(accessoryInfo));
        ReplyHelpers::complete(completionHandler, true);
        return;
    }
    std::shared_ptr<AccessoryInfo> received(std::move(accessoryInfo));
    QPointer<LightDevice> light(&m_light);
    m_light.requestGetBLEPairing([light, received, completionHandler](std::optional<BluetoothInfo::PairingState> state,
                                                                      const std::optional<TransportError>&) {
        if (!light) {
            return;
        }
        if (state && received->bluetoothInfo()) {
            received->bluetoothInfo()->setPairing(*state);
        }
        light->documentExchange().applyAccessoryInfo(received->copy());
        ReplyHelpers::complete(completionHandler, true);
    });
}

void DocumentExchange::batteryInfoReceived(std::unique_ptr<BatteryInfo> batteryInfo,
                                           const std::optional<HttpResponse>& response,
                                           const PollCompletion& completionHandler)
{
    if (!isUsableReply(batteryInfo, response, completionHandler)) {
        return;
    }
    if (!m_batteryInfo.isConfirmed(*batteryInfo)) {
        m_light.setBatteryInfo(std::move(batteryInfo));
        m_light.manager().report(DeviceEvent::batteryInfoDidChange, &m_light);
    }
    ReplyHelpers::complete(completionHandler, true);
}

// Received documents -------------------------------------------------------------------------------------------------

void DocumentExchange::applyAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo)
{
    bool changed = false;
    if (!m_accessoryInfo.isConfirmed(*accessoryInfo)) {
        m_light.setOriginalAccessoryInfo(accessoryInfo->copy());
        changed = true;
    }
    if (!m_accessoryInfo.isWorking(*accessoryInfo)) {
        m_light.setCurrentAccessoryInfo(std::move(accessoryInfo));
        m_light.updateHiddenState();
        m_light.adoptDisplayName();
        if (m_light.supportsSetAccessoryInfo() && m_accessoryInfo.working()) {
            m_light.setWifiInfo(ReplyHelpers::copyOf(m_accessoryInfo.working()->wifiInfo()));
        }
        changed = true;
    }
    if (!m_reportedInitialized) {
        m_reportedInitialized = true;
        m_light.manager().deviceInitialized(&m_light);
    }
    if (changed) {
        m_light.manager().report(DeviceEvent::deviceInfoDidChange, &m_light);
    }
}

template <typename T> std::unique_ptr<T> DocumentExchange::decodePushed(RequestUrl url, const QByteArray& data) const
{
    Decoded<T> decoded = T::decode(data, m_light.decodingOptions());
    if (!decoded) {
        LD_LOG(Error, Network, QStringLiteral("dropped pushed %1: %2").arg(rawValue(url), decoded.error()));
    }
    return decoded.take();
}

void DocumentExchange::handleReceivedData(RequestUrl url, const std::optional<QByteArray>& data,
                                          ReceivedDataSource source)
{
    if (!data) {
        return;
    }
    switch (url) {
    case RequestUrl::lightsSettings:
        if (std::unique_ptr<LightSettings> settings = decodePushed<LightSettings>(url, *data);
            settings && !m_lightSettings.isConfirmed(*settings)) {
            m_light.setCurrentLightSettings(settings->copy());
            m_light.setOriginalLightSettings(std::move(settings));
            m_light.manager().report(DeviceEvent::deviceSettingsDidChange, &m_light);
        }
        return;
    case RequestUrl::lights:
        if (std::unique_ptr<LightValues> values = decodePushed<LightValues>(url, *data);
            values && !m_lightValues.isConfirmed(*values)) {
            m_light.manager().report(DeviceEvent::deviceConfigurationWillChange, &m_light);
            m_light.setCurrentLightValues(values->copy());
            m_light.setOriginalLightValues(std::move(values));
            m_light.manager().report(DeviceEvent::deviceConfigurationDidChange, &m_light);
        }
        return;
    case RequestUrl::accessoryInfo:
        if (std::unique_ptr<AccessoryInfo> accessoryInfo = decodePushed<AccessoryInfo>(url, *data)) {
            applyAccessoryInfo(std::move(accessoryInfo));
        }
        return;
    default:
        if (source == ReceivedDataSource::usb) {
            LD_LOG(Error, General, QStringLiteral("unhandled USB report %1 received").arg(rawValue(url)));
        }
        return;
    }
}
