#include "devices/light/DocumentExchange.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/LightDevice.h"
#include "devices/light/SceneGenerator.h"
#include "foundation/config/DefaultsKeys.h"
#include "foundation/config/Preferences.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/RequestSendable.h"
#include "foundation/requests/Utf8Text.h"
#include "platform/Clock.h"

#include <QPointer>

namespace {

void complete(const DocumentExchange::Completion& completion)
{
    if (completion) {
        completion();
    }
}

void complete(const DocumentExchange::PollCompletion& completion, bool success)
{
    if (completion) {
        completion(success);
    }
}

bool hasStatus(const std::optional<HttpResponse>& response, int status)
{
    return response && response->statusCode == status;
}

// A reply with a document and status 200; anything else ends the poll as failed.
template <typename T>
bool isUsableReply(const std::unique_ptr<T>& record, const std::optional<HttpResponse>& response,
                   const DocumentExchange::PollCompletion& completion)
{
    if (record && hasStatus(response, 200)) {
        return true;
    }
    complete(completion, false);
    return false;
}

template <typename T> std::unique_ptr<T> copyOf(const T* record)
{
    return record ? record->copy() : nullptr;
}

} // namespace

DocumentExchange::DocumentExchange(LightDevice& light)
    : m_light(light), m_lightValuesPollInterval(Preferences::seconds(DefaultsKey::lightValuesPollInterval)),
      m_lightSettingsPollInterval(Preferences::seconds(DefaultsKey::lightSettingsPollInterval)),
      m_batteryInfoPollInterval(Preferences::seconds(DefaultsKey::batteryInfoPollInterval))
{
    const qint64 now = Clock::now();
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

// Uploads ------------------------------------------------------------------------------------------------------------

bool DocumentExchange::sendDataToDevicesIfNeeded()
{
    if (m_light.initializing() || !m_light.reachable() || m_light.hidden() || m_light.isSendingFirmware()) {
        return true;
    }
    if (m_light.preventUpload()) {
        return false;
    }
    const qint64 now = Clock::now();
    if (m_lightValues.differs()) {
        if (!m_lightValues.backoff().isWaiting(now)) {
            requestSetLightValues({});
        }
        m_lightValues.setLastPollTime(now);
        return true;
    }
    m_lightValues.backoff().reset();
    if (m_lightSettings.differs()) {
        if (!m_lightSettings.backoff().isWaiting(now)) {
            requestSetLightSettings({});
        }
        m_lightSettings.setLastPollTime(now);
        return true;
    }
    m_lightSettings.backoff().reset();
    const AccessoryInfo* working = m_accessoryInfo.working();
    if (!m_light.supportsSetAccessoryInfo() || !working || working->hasSameDisplayName(m_accessoryInfo.confirmed())) {
        m_accessoryInfo.backoff().reset();
        return false;
    }
    if (!m_accessoryInfo.inFlight() && !m_accessoryInfo.backoff().isWaiting(now)) {
        requestSetAccessoryInfo({});
    }
    m_accessoryInfo.setLastPollTime(now);
    return true;
}

template <typename T, typename Handler>
bool DocumentExchange::sendUpload(DocumentSlot<T>& slot, const std::shared_ptr<DeviceRequest>& request, Handler handler)
{
    slot.setInFlight(true);
    const bool sent = m_light.sendDecoding<T>(request, std::move(handler));
    if (!sent) {
        slot.setInFlight(false);
    }
    return sent;
}

template <typename T>
void DocumentExchange::uploadAnswered(DocumentSlot<T>& slot, const std::optional<HttpResponse>& response,
                                      const QString& document, const std::function<void()>& revert,
                                      const std::function<bool()>& accept)
{
    if (hasStatus(response, 400)) {
        slot.backoff().reset();
        revert();
        return;
    }
    if (!hasStatus(response, 200) || !accept()) {
        if (!slot.backoff().recordFailure(Clock::now(), response.has_value())) {
            return;
        }
        LD_LOG(Error, Network,
               QStringLiteral("%1 did not take the %2 %3 times in a row (last status %4), the change is dropped")
                   .arg(m_light.description(), document, QString::number(UploadBackoff::maxRefusals),
                        QString::number(response ? response->statusCode : 0)));
        revert();
        return;
    }
    slot.backoff().reset();
}

void DocumentExchange::requestSetLightValues(Completion completionHandler)
{
    if (m_lightValues.inFlight()) {
        complete(completionHandler);
        return;
    }
    m_lightValues.setInFlight(true);
    const LightValues* working = m_lightValues.working();
    if (m_light.useJavascriptScenes() && m_accessoryInfo.working() && working && working->scene()) {
        uploadScriptScene(std::move(completionHandler));
        return;
    }
    const std::optional<QByteArray> body = working ? working->encodeRequest() : std::nullopt;
    const std::shared_ptr<DeviceRequest> request =
        body ? m_light.createRequest(RequestMethod::put, RequestUrl::lights, body) : nullptr;
    if (!request) {
        m_lightValues.setInFlight(false);
        complete(completionHandler);
        return;
    }
    request->setDeflated(false);
    sendLightValues(request, false, std::move(completionHandler));
}

void DocumentExchange::uploadScriptScene(Completion completionHandler)
{
    const LightValues& values = *m_lightValues.working();
    LightScene& scene = *values.scene();
    const LightValues* confirmed = m_lightValues.confirmed();
    SceneGenerator::SceneRequestInfo info;
    info.identifier = scene.id();
    info.sceneName = scene.name();
    info.ledCount = m_accessoryInfo.working()->ledCount();
    info.lightOn = values.lightIsOn();
    info.toggleOnly = confirmed && values.isEqual(*confirmed, true, false, false);
    info.brightness = values.brightness();
    info.brightnessOnly = confirmed && values.isEqual(*confirmed, false, true, false);
    info.sceneNameOnly = confirmed && values.isEqual(*confirmed, false, false, true);
    const bool fullScene = !info.toggleOnly && !info.brightnessOnly && !info.sceneNameOnly;

    // A classic scene has no script to render it; a script that is not loaded cannot either. The difference
    // stays, so a later tick tries again once the script is there.
    SceneGenerator* generator = SceneGenerator::shared();
    const std::optional<QString> script = scene.isLegacyScene() ? std::nullopt : sceneID(*scene.sceneParameters());
    if (!generator || !script || !generator->sceneScriptIdentifiers().contains(*script)) {
        m_lightValues.setInFlight(false);
        complete(completionHandler);
        return;
    }
    info.parameters = scene.sceneParametersForJavascript();

    QPointer<LightDevice> light(&m_light);
    generator->generateSceneRequest(
        *script, info,
        [light, fullScene, completionHandler = std::move(completionHandler)](const std::optional<QByteArray>& body) {
            if (!light) {
                return;
            }
            DocumentExchange& exchange = light->documentExchange();
            const std::shared_ptr<DeviceRequest> request =
                body ? light->createRequest(RequestMethod::put, RequestUrl::lights, body) : nullptr;
            if (!request) {
                exchange.m_lightValues.setInFlight(false);
                complete(completionHandler);
                return;
            }
            request->setDeflated(fullScene);
            if (fullScene && !light->fastSwitchesJavascriptScenes()) {
                light->manager().report(DeviceEvent::willUploadScene, light);
            }
            exchange.sendLightValues(request, fullScene, completionHandler);
        });
}

void DocumentExchange::sendLightValues(const std::shared_ptr<DeviceRequest>& request, bool fullScene,
                                       Completion completionHandler)
{
    std::shared_ptr<const LightValues> sentCopy(copyOf(m_lightValues.working()));
    const bool sent =
        sendUpload(m_lightValues, request,
                   [sentCopy, fullScene, completionHandler](LightDevice& light, std::unique_ptr<LightValues> reply,
                                                            const std::optional<HttpResponse>& response,
                                                            const std::optional<TransportError>&) {
                       DocumentExchange& exchange = light.documentExchange();
                       // Without a reply there is nothing to confirm when nothing was there to send either.
                       const bool answered = reply || sentCopy;
                       if (answered) {
                           exchange.lightValuesUploaded(std::move(reply), response, sentCopy.get());
                       }
                       exchange.m_lightValues.setInFlight(false);
                       complete(completionHandler);
                       if (answered && fullScene) {
                           light.manager().report(DeviceEvent::didUploadScene, &light);
                       }
                   });
    if (!sent) {
        complete(completionHandler);
    }
}

void DocumentExchange::lightValuesUploaded(std::unique_ptr<LightValues> reply,
                                           const std::optional<HttpResponse>& response, const LightValues* sentCopy)
{
    uploadAnswered(
        m_lightValues, response, QStringLiteral("light values"), [this] { revertLightValues(); },
        [this, &reply, sentCopy] {
            std::unique_ptr<LightValues> confirmed = reply ? std::move(reply) : sentCopy->copy();
            if (m_lightValues.isConfirmed(*confirmed)) {
                // The light kept its state: what was sent counts as confirmed, so the edit is not sent
                // again.
                m_light.setOriginalLightValues(copyOf(sentCopy));
                return true;
            }
            if (m_lightValues.isWorking(*confirmed)) {
                m_light.manager().report(DeviceEvent::deviceConfigurationWillChange, &m_light);
            }
            m_light.setOriginalLightValues(std::move(confirmed));
            m_light.manager().report(DeviceEvent::deviceConfigurationDidChange, &m_light);
            return true;
        });
}

void DocumentExchange::revertLightValues()
{
    m_light.setCurrentLightValues(m_lightValues.confirmedCopy());
}

void DocumentExchange::requestSetLightSettings(Completion completionHandler)
{
    if (m_lightSettings.inFlight() || !m_lightSettings.working()) {
        complete(completionHandler);
        return;
    }
    std::shared_ptr<const LightSettings> sentCopy(m_lightSettings.working()->copy());
    const std::optional<QByteArray> body = sentCopy->encodeRequest(m_light.encodingOptions());
    const std::shared_ptr<DeviceRequest> request =
        body ? m_light.createRequest(RequestMethod::put, RequestUrl::lightsSettings, body) : nullptr;
    if (!request) {
        complete(completionHandler);
        return;
    }
    LD_LOG(Debug, Network,
           QStringLiteral("send %1 %2 %3")
               .arg(rawValue(request->method()), request->url().path(), utf8Text(*body).value_or(QString())));
    const bool sent =
        sendUpload(m_lightSettings, request,
                   [sentCopy, completionHandler](LightDevice& light, std::unique_ptr<LightSettings> reply,
                                                 const std::optional<HttpResponse>& response,
                                                 const std::optional<TransportError>&) {
                       light.documentExchange().lightSettingsUploaded(std::move(reply), response, *sentCopy);
                       complete(completionHandler);
                   });
    if (!sent) {
        complete(completionHandler);
    }
}

void DocumentExchange::lightSettingsUploaded(std::unique_ptr<LightSettings> reply,
                                             const std::optional<HttpResponse>& response, const LightSettings& sentCopy)
{
    m_lightSettings.setInFlight(false);
    uploadAnswered(
        m_lightSettings, response, QStringLiteral("settings"), [this] { revertLightSettings(); },
        [this, &reply, &sentCopy] {
            std::unique_ptr<LightSettings> confirmed = reply ? std::move(reply) : sentCopy.copy();
            // The light answered with its old settings: it did not take the change. It is sent again,
            // but not for ever.
            if (m_lightSettings.isConfirmed(*confirmed)) {
                return false;
            }
            const bool workingConfirmed = m_lightSettings.isWorking(*confirmed);
            m_light.setOriginalLightSettings(std::move(confirmed));
            if (workingConfirmed) {
                m_light.manager().report(DeviceEvent::deviceSettingsDidChange, &m_light);
            }
            return true;
        });
}

void DocumentExchange::revertLightSettings()
{
    m_light.setCurrentLightSettings(m_lightSettings.confirmedCopy());
}

void DocumentExchange::requestSetAccessoryInfo(Completion completionHandler)
{
    if (!m_accessoryInfo.working()) {
        complete(completionHandler);
        return;
    }
    std::shared_ptr<const AccessoryInfo> sentCopy(m_accessoryInfo.working()->copy());
    const std::shared_ptr<DeviceRequest> request =
        m_light.createRequest(RequestMethod::put, RequestUrl::accessoryInfo, sentCopy->encodeRequest());
    if (!request) {
        complete(completionHandler);
        return;
    }
    m_accessoryInfo.setInFlight(true);
    QPointer<LightDevice> light(&m_light);
    const bool sent = m_light.deviceConnection()->sendRequest(
        request, [light, sentCopy, completionHandler](const std::optional<QByteArray>&,
                                                      const std::optional<HttpResponse>& response,
                                                      const std::optional<TransportError>&) {
            if (light) {
                light->documentExchange().accessoryInfoUploaded(response, *sentCopy);
                complete(completionHandler);
            }
        });
    if (!sent) {
        m_accessoryInfo.setInFlight(false);
        complete(completionHandler);
    }
}

void DocumentExchange::accessoryInfoUploaded(const std::optional<HttpResponse>& response, const AccessoryInfo& sentCopy)
{
    m_accessoryInfo.setInFlight(false);
    uploadAnswered(
        m_accessoryInfo, response, QStringLiteral("display name"), [this] { revertDisplayName(); },
        [this, &sentCopy] {
            m_light.setOriginalAccessoryInfo(sentCopy.copy());
            return true;
        });
}

void DocumentExchange::revertDisplayName()
{
    // Only a name the light took is confirmed; a refused one goes back to the light's own.
    if (AccessoryInfo* working = m_accessoryInfo.working()) {
        const AccessoryInfo* confirmed = m_accessoryInfo.confirmed();
        working->setDisplayName(confirmed ? confirmed->displayName() : std::nullopt);
        m_light.adoptDisplayName();
    }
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
    const qint64 now = Clock::now();
    if (m_lightValues.isPollDue(now, m_lightValuesPollInterval)) {
        requestGetLightValues({});
        m_lightValues.setLastPollTime(now);
    } else if (m_lightSettings.isPollDue(now, m_lightSettingsPollInterval)) {
        requestGetLightSettings({});
        m_lightSettings.setLastPollTime(now);
    } else if (m_accessoryInfo.isPollDue(now, m_accessoryInfoPollIntervalManager.interval())) {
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
        complete(completionHandler, false);
        return;
    }
    const std::shared_ptr<DeviceRequest> request = m_light.createRequest(RequestMethod::get, path);
    if (!request) {
        complete(completionHandler, false);
        return;
    }
    if (guarded) {
        guarded->setInFlight(true);
    }
    const bool sent = m_light.sendDecoding<T>(
        request, [guarded, handler, completionHandler](LightDevice& light, std::unique_ptr<T> record,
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
        complete(completionHandler, false);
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
        complete(completionHandler, false);
        return;
    }
    if (response->statusCode == 403) {
        LD_LOG(Info, Network, QStringLiteral("got %1 (API forbidden)").arg(response->statusCode));
        m_light.updateApiForbidden(true);
        complete(completionHandler, false);
        return;
    }
    if (response->statusCode != 200) {
        complete(completionHandler, false);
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
    complete(completionHandler, true);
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
    complete(completionHandler, true);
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
        complete(completionHandler, true);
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
        complete(completionHandler, true);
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
    complete(completionHandler, true);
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
            m_light.setWifiInfo(copyOf(m_accessoryInfo.working()->wifiInfo()));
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
