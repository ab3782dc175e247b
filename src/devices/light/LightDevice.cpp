#include "devices/light/LightDevice.h"

#include "devices/http/HTTPDeviceConnection.h"
#include "devices/light/DeviceManagement.h"
#include "devices/light/LightNameStore.h"
#include "devices/light/PairingBluetoothInfo.h"
#include "devices/light/SceneGenerator.h"
#include "foundation/config/DefaultsKeys.h"
#include "foundation/config/Preferences.h"
#include "foundation/lightsettings/RemoteControlAutoMode.h"
#include "foundation/lightsettings/RemoteControlSetting.h"
#include "foundation/lightvalues/DeviceType.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/RequestSendable.h"
#include "foundation/requests/Utf8Text.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "securechannel/websocket/WebSocketDeviceConnection.h"
#include "usb/connection/USBDeviceConnection.h"
#include "usb/hid/USBDevice.h"

#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <array>
#include <chrono>

namespace {

constexpr auto initializationRetryDelay = std::chrono::seconds(4);
// The last retry number that still schedules another attempt is 3: attempts 0 to 4, five in all.
constexpr int lastRetryNumber = 4;
// A service of another type than the lights' own (the home-automation one) serves the API on this port.
constexpr int otherServiceTypePort = 9123;

const QString lightsDidSwitch = QStringLiteral("lightsDidSwitch");
const QString deviceDidFinishInitialization = QStringLiteral("deviceDidFinishInitialization");

void complete(const std::function<void()>& completion)
{
    if (completion) {
        completion();
    }
}

void complete(const LightDevice::PollCompletion& completion, bool success)
{
    if (completion) {
        completion(success);
    }
}

bool hasStatus(const std::optional<HttpResponse>& response, int status)
{
    return response && response->statusCode == status;
}

// Whether the working copy differs from the confirmed one: one present and the other not, or both and not equal.
template <typename T> bool differ(const T* working, const T* confirmed)
{
    if (!working || !confirmed) {
        return working != confirmed;
    }
    return !working->isEqual(*confirmed);
}

template <typename T> std::unique_ptr<T> copyOf(const T* record)
{
    return record ? record->copy() : nullptr;
}

LightDevice::FirmwareVersionReader& firmwareVersionReader()
{
    static LightDevice::FirmwareVersionReader reader;
    return reader;
}

} // namespace

LightDevice::LightDevice(DeviceManagement& manager, std::optional<NetService> bonjourService, QObject* parent)
    : QObject(parent), m_manager(manager), m_uid(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()),
      m_bonjourService(std::move(bonjourService)), m_lastAccessoryInfoPollDate(Clock::now()),
      m_lastBatteryInfoPollDate(m_lastAccessoryInfoPollDate), m_lastLightValuesPollDate(m_lastAccessoryInfoPollDate),
      m_lastLightSettingsPollDate(m_lastAccessoryInfoPollDate),
      m_lightValuesPollInterval(Preferences::doubleValue(DefaultsKey::lightValuesPollInterval)),
      m_lightSettingsPollInterval(Preferences::doubleValue(DefaultsKey::lightSettingsPollInterval)),
      m_batteryInfoPollInterval(Preferences::doubleValue(DefaultsKey::batteryInfoPollInterval))
{
    observeRemotePairing();
    startPinger();
}

LightDevice::~LightDevice()
{
    // Outstanding requests end with the connection, without calling back into a light that is going away.
    m_httpConnection.reset();
    closeWebSocketConnection();
}

// Identity and naming ------------------------------------------------------------------------------------------------

void LightDevice::setName(const QString& name)
{
    if (name == this->name()) {
        return;
    }
    m_name = name;
    emit nameChanged();
    renamed();
}

void LightDevice::renamed()
{
    if (supportsSetAccessoryInfo() && m_currentAccessoryInfo) {
        m_currentAccessoryInfo->setDisplayName(name());
    }
    // A light renamed back to its own name has no custom name any more; keeping the old one would bring it back at
    // the next start.
    if (name() == internalName()) {
        LightNameStore::removeCustomName(internalName());
    } else {
        saveCustomName();
    }
    m_manager.deviceNameDidChange(this);
}

void LightDevice::setHidden(bool hidden)
{
    if (hidden == m_hidden) {
        return;
    }
    m_hidden = hidden;
    emit hiddenChanged();
    hiddenStateChanged();
}

void LightDevice::hiddenStateChanged()
{
    if (!m_currentAccessoryInfo) {
        return;
    }
    LightNameStore::setHidden(m_currentAccessoryInfo->serialNumber(), m_hidden);
    if (m_hidden) {
        m_manager.deviceDidHide(this);
        return;
    }
    m_manager.deviceDidUnhide(this);
    // A light shown again is fetched afresh.
    initializeDevice(0, {});
}

QString LightDevice::internalName() const
{
    if (m_bonjourService) {
        return m_bonjourService->name();
    }
    return m_usbDevice ? m_usbDevice->name() : QString();
}

QString LightDevice::description() const
{
    return QStringLiteral("<%1: 0x%2> %3")
        .arg(QLatin1String(metaObject()->className()))
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(internalName());
}

std::optional<QString> LightDevice::customName(const QString& name)
{
    return LightNameStore::customName(name);
}

const QString& LightDevice::name() const
{
    if (!m_name) {
        m_name = initialName();
    }
    return *m_name;
}

QString LightDevice::initialName() const
{
    const std::optional<QString> custom = customName(internalName());
    return custom && !custom->isEmpty() ? *custom : internalName();
}

void LightDevice::saveCustomName()
{
    LightNameStore::setCustomName(internalName(), name());
}

void LightDevice::adoptDisplayName()
{
    if (!supportsSetAccessoryInfo() || !m_currentAccessoryInfo) {
        return;
    }
    const std::optional<QString> displayName = m_currentAccessoryInfo->displayName();
    if (displayName && !displayName->isEmpty() && *displayName != name()) {
        setName(*displayName);
    }
}

void LightDevice::updateHiddenState()
{
    const std::optional<QStringList> hidden = LightNameStore::hiddenIdentifiers();
    if (hidden && m_currentAccessoryInfo) {
        setHidden(hidden->contains(m_currentAccessoryInfo->serialNumber()));
    }
}

// Transports and requests --------------------------------------------------------------------------------------------

std::optional<QString> LightDevice::baseURL() const
{
    if (m_usbDevice) {
        return usbBaseURL();
    }
    if (!m_bonjourService || m_bonjourService->hostName().isEmpty() || m_bonjourService->port() <= 0) {
        return std::nullopt;
    }
    const int port =
        m_bonjourService->type() == QLatin1String("_vlb._tcp.") ? m_bonjourService->port() : otherServiceTypePort;
    QString scheme = QStringLiteral("http");
    if (supportsWebSockets()) {
        scheme = port == 80 ? QStringLiteral("ws") : QStringLiteral("wss");
    }
    // The host name comes from the network: it is set as a host, so it can never reach into the path or the port.
    QUrl url;
    url.setScheme(scheme);
    url.setHost(m_bonjourService->hostName(), QUrl::StrictMode);
    url.setPort(port);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QString> LightDevice::ipAddress() const
{
    if (!m_bonjourService || m_bonjourService->addresses().isEmpty()) {
        return std::nullopt;
    }
    return m_bonjourService->addresses().constFirst().toString();
}

std::shared_ptr<DeviceRequest> LightDevice::createRequest(RequestMethod method, RequestUrl path,
                                                          std::optional<QByteArray> data) const
{
    const std::optional<QString> base = baseURL();
    if (!base) {
        LD_LOG(Error, Network, QStringLiteral("baseURL not set (for creating URL from %1)").arg(rawValue(path)));
        return nullptr;
    }
    const QString text = *base + rawValue(path);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        LD_LOG(Error, Network, QStringLiteral("could not create URL from %1").arg(text));
        return nullptr;
    }
    return std::make_shared<DeviceRequest>(method, url, std::move(data));
}

RequestSendable* LightDevice::deviceConnection()
{
    if (m_usbDevice) {
        return usbDeviceConnection();
    }
    if (supportsWebSockets() && startWebSocketConnection() && m_webSocketConnection) {
        return m_webSocketConnection.get();
    }
    // Network lights speak plain HTTP; the connection lives as long as the light.
    if (!m_httpConnection) {
        m_httpConnection = std::make_unique<HTTPDeviceConnection>();
    }
    return m_httpConnection.get();
}

template <typename T>
bool LightDevice::sendDecoding(const std::shared_ptr<DeviceRequest>& request, DecodedReplyHandler<T> handler)
{
    QPointer<LightDevice> self(this);
    return deviceConnection()->sendRequestReturningResponse<T>(
        request, ignoreTemperature(), minimumBrightness(), maximumBrightness(),
        [self, handler = std::move(handler)](std::unique_ptr<T> record, const std::optional<HttpResponse>& response,
                                             const std::optional<TransportError>& error) {
            if (self) {
                handler(*self, std::move(record), response, error);
            }
        });
}

DecodingOptions LightDevice::decodingOptions() const
{
    return DecodingOptions{ignoreTemperature(), minimumBrightness(), maximumBrightness()};
}

EncodingOptions LightDevice::encodingOptions() const
{
    return EncodingOptions{hasBattery(), supportsRemoteControl(), supportsWifiLEDSetting(),
                           supportsFavourite1LEDSetting(), supportsFavourite2LEDSetting()};
}

// Documents ----------------------------------------------------------------------------------------------------------

void LightDevice::setCurrentAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo)
{
    m_currentAccessoryInfo = std::move(accessoryInfo);
    emit currentAccessoryInfoChanged();
}

void LightDevice::setOriginalAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo)
{
    m_originalAccessoryInfo = std::move(accessoryInfo);
    emit originalAccessoryInfoChanged();
}

void LightDevice::setOriginalLightValues(std::unique_ptr<LightValues> values)
{
    m_originalLightValues = std::move(values);
    emit originalLightValuesChanged();
}

void LightDevice::setCurrentLightValues(std::unique_ptr<LightValues> values)
{
    disconnect(m_lightIsOnConnection);
    m_currentLightValues = std::move(values);
    observeCurrentLightValues();
    if (m_currentLightValues) {
        m_lightIsOnConnection =
            connect(m_currentLightValues.get(), &LightValues::lightIsOnChanged, this, &LightDevice::powerOnChanged);
    }
    emit currentLightValuesChanged();
    emit powerOnChanged();
}

void LightDevice::setOriginalLightSettings(std::unique_ptr<LightSettings> settings)
{
    m_originalLightSettings = std::move(settings);
    emit originalLightSettingsChanged();
}

void LightDevice::setCurrentLightSettings(std::unique_ptr<LightSettings> settings)
{
    m_currentLightSettings = std::move(settings);
    emit currentLightSettingsChanged();
}

void LightDevice::setBatteryInfo(std::unique_ptr<BatteryInfo> batteryInfo)
{
    m_batteryInfo = std::move(batteryInfo);
    emit batteryInfoChanged();
}

void LightDevice::setWifiInfo(std::unique_ptr<WifiInfo> wifiInfo)
{
    m_wifiInfo = std::move(wifiInfo);
    emit wifiInfoChanged();
}

void LightDevice::setPreventUpload(bool preventUpload)
{
    if (preventUpload == m_preventUpload) {
        return;
    }
    m_preventUpload = preventUpload;
    emit preventUploadChanged();
}

bool LightDevice::powerOn() const
{
    return m_currentLightValues && m_currentLightValues->lightIsOn();
}

void LightDevice::setPowerOn(bool powerOn)
{
    if (m_currentLightValues) {
        m_currentLightValues->setLightIsOn(powerOn);
    }
}

void LightDevice::toggleOnOff()
{
    if (!m_currentLightValues) {
        return;
    }
    m_currentLightValues->setLightIsOn(!m_currentLightValues->lightIsOn());
    NotificationCenter::defaultCenter().post(lightsDidSwitch, this);
}

void LightDevice::updateAccessoryInfoPollIntervalManagerContext(AccessoryInfoPollIntervalManager::Context context)
{
    m_accessoryInfoPollIntervalManager.setContext(context);
}

// Class constants ----------------------------------------------------------------------------------------------------

double LightDevice::minimumBrightness() const
{
    return Preferences::doubleValue(DefaultsKey::enforcedBrightnessMinimum);
}

std::optional<DeviceType> LightDevice::deviceType() const
{
    if (m_usbDevice) {
        return deviceTypeFromUsb(m_usbDevice->vendorID(), m_usbDevice->productID());
    }
    if (!m_bonjourService) {
        return std::nullopt;
    }
    const std::optional<QString> text = m_bonjourService->txtRecordValue(QStringLiteral("dt"));
    return text ? deviceTypeFromText(*text) : std::nullopt;
}

FirmwareVersionInfo LightDevice::versionInfo() const
{
    if (!m_versionInfo) {
        const FirmwareVersionReader& reader = firmwareVersionReader();
        m_versionInfo = (reader ? reader(firmwareFileName()) : std::nullopt).value_or(FirmwareVersionInfo{});
    }
    return *m_versionInfo;
}

void LightDevice::setFirmwareVersionReader(FirmwareVersionReader reader)
{
    MainThread::assertMainThread("LightDevice::setFirmwareVersionReader");
    firmwareVersionReader() = std::move(reader);
}

bool LightDevice::isFirmwareUpdateAvailable() const
{
    return m_currentAccessoryInfo && m_currentAccessoryInfo->firmwareBuildNumber() < versionInfo().build;
}

bool LightDevice::isCriticalFirmwareUpdateAvailable() const
{
    return isFirmwareUpdateAvailable() && m_currentAccessoryInfo->firmwareBuildNumber() < criticalFirmwareBuildNumber();
}

QString LightDevice::firmwareDisplayVersion() const
{
    const FirmwareVersionInfo info = versionInfo();
    return QStringLiteral("%1 (%2)").arg(info.version).arg(info.build);
}

bool LightDevice::supportsWifiOrFavouriteLEDSetting() const
{
    return supportsWifiLEDSetting() || supportsFavouriteLEDSetting();
}

bool LightDevice::supportsFavouriteLEDSetting() const
{
    return supportsFavourite1LEDSetting() || supportsFavourite2LEDSetting();
}

void LightDevice::logLastMeasuredLuxValue()
{
    if (!supportsRemoteControl() || !m_currentLightSettings || !m_currentLightSettings->remoteControl() ||
        !m_currentLightSettings->remoteControl()->autoMode() || !m_currentAccessoryInfo) {
        return;
    }
    const QString key = DefaultsKeys::lastMeasuredLuxValueKey(m_currentAccessoryInfo->serialNumber());
    const int measured = m_currentLightSettings->remoteControl()->autoMode()->lastMeasuredLuxValue();
    if (UserDefaults::standard().integerValue(key) != measured) {
        LD_LOG(Info, General, QStringLiteral("last measured brightness: %1 lx").arg(measured));
        UserDefaults::standard().setValue(key, measured);
    }
}

// Upload cycle -------------------------------------------------------------------------------------------------------

bool LightDevice::sendDataToDevicesIfNeeded()
{
    if (m_initializing || !m_reachable || m_hidden || m_sendingFirmware) {
        return true;
    }
    if (m_preventUpload) {
        return false;
    }
    const qint64 now = Clock::now();
    if (differ(m_currentLightValues.get(), m_originalLightValues.get())) {
        if (!m_lightValuesBackoff.isWaiting(now)) {
            requestSetLightValues({});
        }
        m_lastLightValuesPollDate = now;
        return true;
    }
    m_lightValuesBackoff.reset();
    if (differ(m_currentLightSettings.get(), m_originalLightSettings.get())) {
        if (!m_lightSettingsBackoff.isWaiting(now)) {
            requestSetLightSettings({});
        }
        m_lastLightSettingsPollDate = now;
        return true;
    }
    m_lightSettingsBackoff.reset();
    if (!supportsSetAccessoryInfo() || !m_currentAccessoryInfo ||
        m_currentAccessoryInfo->hasSameDisplayName(m_originalAccessoryInfo.get())) {
        m_accessoryInfoBackoff.reset();
        return false;
    }
    if (!m_updatingAccessoryInfo && !m_accessoryInfoBackoff.isWaiting(now)) {
        requestSetAccessoryInfo({});
    }
    m_lastAccessoryInfoPollDate = now;
    return true;
}

void LightDevice::requestSetLightValues(std::function<void()> completionHandler)
{
    if (m_updatingLightValues) {
        complete(completionHandler);
        return;
    }
    m_updatingLightValues = true;
    if (useJavascriptScenes() && m_currentAccessoryInfo && m_currentLightValues && m_currentLightValues->scene()) {
        uploadScriptScene(std::move(completionHandler));
        return;
    }
    const std::optional<QByteArray> body = m_currentLightValues ? m_currentLightValues->encodeRequest() : std::nullopt;
    const std::shared_ptr<DeviceRequest> request =
        body ? createRequest(RequestMethod::put, RequestUrl::lights, body) : nullptr;
    if (!request) {
        m_updatingLightValues = false;
        complete(completionHandler);
        return;
    }
    request->setDeflated(false);
    sendLightValues(request, false, std::move(completionHandler));
}

void LightDevice::uploadScriptScene(std::function<void()> completionHandler)
{
    const LightValues& values = *m_currentLightValues;
    LightScene& scene = *values.scene();
    const LightValues* confirmed = m_originalLightValues.get();
    SceneGenerator::SceneRequestInfo info;
    info.identifier = scene.id();
    info.sceneName = scene.name();
    info.ledCount = m_currentAccessoryInfo->ledCount();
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
        m_updatingLightValues = false;
        complete(completionHandler);
        return;
    }
    info.parameters = scene.sceneParametersForJavascript();

    QPointer<LightDevice> self(this);
    generator->generateSceneRequest(
        *script, info,
        [self, fullScene, completionHandler = std::move(completionHandler)](const std::optional<QByteArray>& body) {
            if (!self) {
                return;
            }
            const std::shared_ptr<DeviceRequest> request =
                body ? self->createRequest(RequestMethod::put, RequestUrl::lights, body) : nullptr;
            if (!request) {
                self->m_updatingLightValues = false;
                complete(completionHandler);
                return;
            }
            request->setDeflated(fullScene);
            if (fullScene && !self->fastSwitchesJavascriptScenes()) {
                self->m_manager.willUploadScene(self);
            }
            self->sendLightValues(request, fullScene, completionHandler);
        });
}

void LightDevice::sendLightValues(const std::shared_ptr<DeviceRequest>& request, bool fullScene,
                                  std::function<void()> completionHandler)
{
    std::shared_ptr<const LightValues> sentCopy(copyOf(m_currentLightValues.get()));
    const bool sent = sendDecoding<LightValues>(
        request, [sentCopy, fullScene, completionHandler](LightDevice& light, std::unique_ptr<LightValues> reply,
                                                          const std::optional<HttpResponse>& response,
                                                          const std::optional<TransportError>&) {
            light.lightValuesUploaded(std::move(reply), response, sentCopy.get(), fullScene, completionHandler);
        });
    if (!sent) {
        m_updatingLightValues = false;
        complete(completionHandler);
    }
}

void LightDevice::lightValuesUploaded(std::unique_ptr<LightValues> reply, const std::optional<HttpResponse>& response,
                                      const LightValues* sentCopy, bool fullScene,
                                      const std::function<void()>& completionHandler)
{
    if (!reply && !sentCopy) {
        m_updatingLightValues = false;
        complete(completionHandler);
        return;
    }
    std::unique_ptr<LightValues> confirmed = reply ? std::move(reply) : sentCopy->copy();
    if (hasStatus(response, 400)) {
        m_lightValuesBackoff.reset();
        setCurrentLightValues(copyOf(m_originalLightValues.get()));
    } else if (hasStatus(response, 200)) {
        m_lightValuesBackoff.reset();
        if (m_originalLightValues && m_originalLightValues->isEqual(*confirmed)) {
            // The light kept its state: what was sent counts as confirmed, so the edit is not sent again.
            setOriginalLightValues(copyOf(sentCopy));
        } else {
            if (m_currentLightValues && m_currentLightValues->isEqual(*confirmed)) {
                m_manager.deviceConfigurationWillChange(this);
            }
            setOriginalLightValues(std::move(confirmed));
            m_manager.deviceConfigurationDidChange(this);
        }
    } else {
        uploadFailed(m_lightValuesBackoff, response, QStringLiteral("light values"),
                     [this] { setCurrentLightValues(copyOf(m_originalLightValues.get())); });
    }
    m_updatingLightValues = false;
    complete(completionHandler);
    if (fullScene) {
        m_manager.didUploadScene(this);
    }
}

void LightDevice::requestSetLightSettings(std::function<void()> completionHandler)
{
    if (m_updatingLightSettings || !m_currentLightSettings) {
        complete(completionHandler);
        return;
    }
    std::shared_ptr<const LightSettings> sentCopy(m_currentLightSettings->copy());
    const std::optional<QByteArray> body = sentCopy->encodeRequest(encodingOptions());
    const std::shared_ptr<DeviceRequest> request =
        body ? createRequest(RequestMethod::put, RequestUrl::lightsSettings, body) : nullptr;
    if (!request) {
        complete(completionHandler);
        return;
    }
    LD_LOG(Debug, Network,
           QStringLiteral("send %1 %2 %3")
               .arg(rawValue(request->method()), request->url().path(), utf8Text(*body).value_or(QString())));
    m_updatingLightSettings = true;
    const bool sent = sendDecoding<LightSettings>(
        request, [sentCopy, completionHandler](LightDevice& light, std::unique_ptr<LightSettings> reply,
                                               const std::optional<HttpResponse>& response,
                                               const std::optional<TransportError>&) {
            light.lightSettingsUploaded(std::move(reply), response, *sentCopy);
            complete(completionHandler);
        });
    if (!sent) {
        m_updatingLightSettings = false;
        complete(completionHandler);
    }
}

void LightDevice::lightSettingsUploaded(std::unique_ptr<LightSettings> reply,
                                        const std::optional<HttpResponse>& response, const LightSettings& sentCopy)
{
    m_updatingLightSettings = false;
    const auto revert = [this] { setCurrentLightSettings(copyOf(m_originalLightSettings.get())); };
    if (hasStatus(response, 400)) {
        m_lightSettingsBackoff.reset();
        revert();
        return;
    }
    if (!hasStatus(response, 200)) {
        uploadFailed(m_lightSettingsBackoff, response, QStringLiteral("settings"), revert);
        return;
    }
    std::unique_ptr<LightSettings> confirmed = reply ? std::move(reply) : sentCopy.copy();
    if (m_originalLightSettings && m_originalLightSettings->isEqual(*confirmed)) {
        // The light answered with its old settings: it did not take the change. It is sent again, but not for ever.
        uploadFailed(m_lightSettingsBackoff, response, QStringLiteral("settings"), revert);
        return;
    }
    m_lightSettingsBackoff.reset();
    const bool workingConfirmed = m_currentLightSettings && m_currentLightSettings->isEqual(*confirmed);
    setOriginalLightSettings(std::move(confirmed));
    if (workingConfirmed) {
        m_manager.deviceSettingsDidChange(this);
    }
}

void LightDevice::requestSetAccessoryInfo(std::function<void()> completionHandler)
{
    if (!m_currentAccessoryInfo) {
        complete(completionHandler);
        return;
    }
    std::shared_ptr<const AccessoryInfo> sentCopy(m_currentAccessoryInfo->copy());
    const std::shared_ptr<DeviceRequest> request =
        createRequest(RequestMethod::put, RequestUrl::accessoryInfo, sentCopy->encodeRequest());
    if (!request) {
        complete(completionHandler);
        return;
    }
    m_updatingAccessoryInfo = true;
    QPointer<LightDevice> self(this);
    const bool sent = deviceConnection()->sendRequest(
        request, [self, sentCopy, completionHandler](const std::optional<QByteArray>&,
                                                     const std::optional<HttpResponse>& response,
                                                     const std::optional<TransportError>&) {
            if (self) {
                self->accessoryInfoUploaded(response, *sentCopy);
                complete(completionHandler);
            }
        });
    if (!sent) {
        m_updatingAccessoryInfo = false;
        complete(completionHandler);
    }
}

void LightDevice::accessoryInfoUploaded(const std::optional<HttpResponse>& response, const AccessoryInfo& sentCopy)
{
    m_updatingAccessoryInfo = false;
    // Only a name the light took is confirmed; a refused one goes back to the light's own.
    const auto revert = [this] {
        if (m_currentAccessoryInfo) {
            m_currentAccessoryInfo->setDisplayName(m_originalAccessoryInfo ? m_originalAccessoryInfo->displayName()
                                                                           : std::nullopt);
            adoptDisplayName();
        }
    };
    if (hasStatus(response, 200)) {
        m_accessoryInfoBackoff.reset();
        setOriginalAccessoryInfo(sentCopy.copy());
    } else if (hasStatus(response, 400)) {
        m_accessoryInfoBackoff.reset();
        revert();
    } else {
        uploadFailed(m_accessoryInfoBackoff, response, QStringLiteral("display name"), revert);
    }
}

void LightDevice::uploadFailed(UploadBackoff& backoff, const std::optional<HttpResponse>& response,
                               const QString& document, const std::function<void()>& revert)
{
    if (!backoff.recordFailure(Clock::now(), response.has_value())) {
        return;
    }
    LD_LOG(Error, Network,
           QStringLiteral("%1 did not take the %2 %3 times in a row (last status %4), the change is dropped")
               .arg(description(), document, QString::number(UploadBackoff::maxRefusals),
                    QString::number(response ? response->statusCode : 0)));
    revert();
}

// Polling ------------------------------------------------------------------------------------------------------------

void LightDevice::receiveDataFromDevicesIfNeeded()
{
    if (m_initializing || !m_reachable || m_hidden || m_sendingFirmware || m_preventUpload) {
        return;
    }
    // Such a light pushes its changes; asking would only repeat them.
    if (supportsWebSockets() && startWebSocketConnection()) {
        return;
    }
    if (supportsUSBReports()) {
        return;
    }
    const qint64 now = Clock::now();
    const auto due = [now](qint64 lastPollDate, double interval) {
        return static_cast<double>(now - lastPollDate) / 1000.0 >= interval;
    };
    if (due(m_lastLightValuesPollDate, m_lightValuesPollInterval)) {
        requestGetLightValues({});
        m_lastLightValuesPollDate = now;
    } else if (due(m_lastLightSettingsPollDate, m_lightSettingsPollInterval)) {
        requestGetLightSettings({});
        m_lastLightSettingsPollDate = now;
    } else if (due(m_lastAccessoryInfoPollDate, m_accessoryInfoPollIntervalManager.interval())) {
        requestGetAccessoryInfo({});
        m_lastAccessoryInfoPollDate = now;
    } else if (hasBattery() && due(m_lastBatteryInfoPollDate, m_batteryInfoPollInterval)) {
        requestGetBatteryInfo({});
        m_lastBatteryInfoPollDate = now;
    }
}

template <typename T>
void LightDevice::poll(RequestUrl path, bool LightDevice::*inFlight, ReceivedHandler<T> handler,
                       PollCompletion completionHandler)
{
    if (inFlight && this->*inFlight) {
        complete(completionHandler, false);
        return;
    }
    const std::shared_ptr<DeviceRequest> request = createRequest(RequestMethod::get, path);
    if (!request) {
        complete(completionHandler, false);
        return;
    }
    if (inFlight) {
        this->*inFlight = true;
    }
    const bool sent =
        sendDecoding<T>(request, [inFlight, handler, completionHandler](LightDevice& light, std::unique_ptr<T> record,
                                                                        const std::optional<HttpResponse>& response,
                                                                        const std::optional<TransportError>&) {
            if (inFlight) {
                light.*inFlight = false;
            }
            (light.*handler)(std::move(record), response, completionHandler);
        });
    if (!sent) {
        if (inFlight) {
            this->*inFlight = false;
        }
        complete(completionHandler, false);
    }
}

void LightDevice::requestGetLightValues(PollCompletion completionHandler)
{
    poll<LightValues>(RequestUrl::lights, &LightDevice::m_updatingLightValues, &LightDevice::lightValuesReceived,
                      std::move(completionHandler));
}

void LightDevice::requestGetLightSettings(PollCompletion completionHandler)
{
    poll<LightSettings>(RequestUrl::lightsSettings, &LightDevice::m_updatingLightSettings,
                        &LightDevice::lightSettingsReceived, std::move(completionHandler));
}

void LightDevice::requestGetAccessoryInfo(PollCompletion completionHandler)
{
    poll<AccessoryInfo>(RequestUrl::accessoryInfo, &LightDevice::m_updatingAccessoryInfo,
                        &LightDevice::accessoryInfoReceived, std::move(completionHandler));
}

void LightDevice::requestGetBatteryInfo(PollCompletion completionHandler)
{
    poll<BatteryInfo>(RequestUrl::batteryInfo, nullptr, &LightDevice::batteryInfoReceived,
                      std::move(completionHandler));
}

void LightDevice::requestGetBLEPairing(PairingCompletion completionHandler)
{
    const std::shared_ptr<DeviceRequest> request = createRequest(RequestMethod::get, RequestUrl::blePairing);
    const auto sent = [&request, &completionHandler](LightDevice& light) {
        return request && light.sendDecoding<PairingBluetoothInfo>(
                              request, [completionHandler](LightDevice&, std::unique_ptr<PairingBluetoothInfo> reply,
                                                           const std::optional<HttpResponse>&,
                                                           const std::optional<TransportError>& error) {
                                  std::optional<BluetoothInfo::PairingState> state;
                                  if (reply && reply->pairingStatus()) {
                                      state = *reply->pairingStatus() == 1 ? BluetoothInfo::PairingState::Pairing
                                                                           : BluetoothInfo::PairingState::NotPairing;
                                  }
                                  completionHandler(state, error);
                              });
    };
    if (!sent(*this)) {
        completionHandler(std::nullopt, std::nullopt);
    }
}

void LightDevice::lightValuesReceived(std::unique_ptr<LightValues> values, const std::optional<HttpResponse>& response,
                                      const PollCompletion& completionHandler)
{
    if (!values || !response) {
        complete(completionHandler, false);
        return;
    }
    if (response->statusCode == 403) {
        LD_LOG(Info, Network, QStringLiteral("got %1 (API forbidden)").arg(response->statusCode));
        updateApiForbidden(true);
        complete(completionHandler, false);
        return;
    }
    if (response->statusCode != 200) {
        complete(completionHandler, false);
        return;
    }
    if (!m_originalLightValues || !m_originalLightValues->isEqual(*values)) {
        std::unique_ptr<LightValues> working = values->copy();
        setOriginalLightValues(std::move(values));
        if (!m_currentLightValues || !m_currentLightValues->isEqual(*working)) {
            m_manager.deviceConfigurationWillChange(this);
            willChangeCurrentLightValues(*working);
            setCurrentLightValues(std::move(working));
            m_manager.deviceConfigurationDidChange(this);
        }
    }
    updateApiForbidden(false);
    complete(completionHandler, true);
}

void LightDevice::lightSettingsReceived(std::unique_ptr<LightSettings> settings,
                                        const std::optional<HttpResponse>& response,
                                        const PollCompletion& completionHandler)
{
    if (!settings || !hasStatus(response, 200)) {
        complete(completionHandler, false);
        return;
    }
    if (!m_originalLightSettings || !m_originalLightSettings->isEqual(*settings)) {
        std::unique_ptr<LightSettings> working = settings->copy();
        setOriginalLightSettings(std::move(settings));
        if (!m_currentLightSettings || !m_currentLightSettings->isEqual(*working)) {
            setCurrentLightSettings(std::move(working));
            m_manager.deviceSettingsDidChange(this);
        }
    }
    complete(completionHandler, true);
}

void LightDevice::accessoryInfoReceived(std::unique_ptr<AccessoryInfo> accessoryInfo,
                                        const std::optional<HttpResponse>& response,
                                        const PollCompletion& completionHandler)
{
    if (!accessoryInfo || !hasStatus(response, 200)) {
        complete(completionHandler, false);
        return;
    }
    if (!m_manager.shouldDownloadBluetoothPairing(this)) {
        applyAccessoryInfo(std::move(accessoryInfo));
        complete(completionHandler, true);
        return;
    }
    std::shared_ptr<AccessoryInfo> received(std::move(accessoryInfo));
    QPointer<LightDevice> self(this);
    requestGetBLEPairing([self, received, completionHandler](std::optional<BluetoothInfo::PairingState> state,
                                                             const std::optional<TransportError>&) {
        if (!self) {
            return;
        }
        if (state && received->bluetoothInfo()) {
            received->bluetoothInfo()->setPairing(*state);
        }
        self->applyAccessoryInfo(received->copy());
        complete(completionHandler, true);
    });
}

void LightDevice::batteryInfoReceived(std::unique_ptr<BatteryInfo> batteryInfo,
                                      const std::optional<HttpResponse>& response,
                                      const PollCompletion& completionHandler)
{
    if (!batteryInfo || !hasStatus(response, 200)) {
        complete(completionHandler, false);
        return;
    }
    if (!m_batteryInfo || !m_batteryInfo->isEqual(*batteryInfo)) {
        setBatteryInfo(std::move(batteryInfo));
        m_manager.batteryInfoDidChange(this);
    }
    complete(completionHandler, true);
}

void LightDevice::applyAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo)
{
    bool changed = false;
    if (!m_originalAccessoryInfo || !m_originalAccessoryInfo->isEqual(*accessoryInfo)) {
        setOriginalAccessoryInfo(accessoryInfo->copy());
        changed = true;
    }
    if (!m_currentAccessoryInfo || !m_currentAccessoryInfo->isEqual(*accessoryInfo)) {
        setCurrentAccessoryInfo(std::move(accessoryInfo));
        updateHiddenState();
        adoptDisplayName();
        if (supportsSetAccessoryInfo() && m_currentAccessoryInfo) {
            setWifiInfo(copyOf(m_currentAccessoryInfo->wifiInfo()));
        }
        changed = true;
    }
    if (!m_didPostDeviceInitializedNotification) {
        m_didPostDeviceInitializedNotification = true;
        m_manager.deviceInitialized(this);
    }
    if (changed) {
        m_manager.deviceInfoDidChange(this);
    }
}

template <typename T> std::unique_ptr<T> LightDevice::decodePushed(RequestUrl url, const QByteArray& data) const
{
    Decoded<T> decoded = T::decode(data, decodingOptions());
    if (!decoded) {
        LD_LOG(Error, Network, QStringLiteral("dropped pushed %1: %2").arg(rawValue(url), decoded.error()));
    }
    return decoded.take();
}

void LightDevice::handleReceivedData(RequestUrl url, const std::optional<QByteArray>& data, ReceivedDataSource source)
{
    if (!data) {
        return;
    }
    switch (url) {
    case RequestUrl::lightsSettings:
        if (std::unique_ptr<LightSettings> settings = decodePushed<LightSettings>(url, *data);
            settings && (!m_originalLightSettings || !m_originalLightSettings->isEqual(*settings))) {
            setCurrentLightSettings(settings->copy());
            setOriginalLightSettings(std::move(settings));
            m_manager.deviceSettingsDidChange(this);
        }
        return;
    case RequestUrl::lights:
        if (std::unique_ptr<LightValues> values = decodePushed<LightValues>(url, *data);
            values && (!m_originalLightValues || !m_originalLightValues->isEqual(*values))) {
            m_manager.deviceConfigurationWillChange(this);
            setCurrentLightValues(values->copy());
            setOriginalLightValues(std::move(values));
            m_manager.deviceConfigurationDidChange(this);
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

// Initialisation and reachability ------------------------------------------------------------------------------------

void LightDevice::setReachable(bool reachable)
{
    if (reachable == m_reachable) {
        return;
    }
    m_reachable = reachable;
    emit reachableChanged();
    if (m_didPostDeviceInitializedNotification) {
        m_manager.deviceReachabilityDidChange(this, m_reachable);
    }
    if (m_reachable) {
        setInitializing(true);
        // Requests that were outstanding when the light went away must not block it now.
        m_updatingLightSettings = false;
        m_updatingLightValues = false;
        m_updatingAccessoryInfo = false;
        QPointer<LightDevice> self(this);
        initializeDevice(0, [self] {
            if (self) {
                self->postDeviceDidFinishInitialization();
            }
        });
        if (m_reachable) {
            return;
        }
    }
    if (m_httpConnection) {
        m_httpConnection->cancelAllRequests();
    }
    m_didPostDeviceInitializedNotification = false;
}

void LightDevice::setInitializing(bool initializing)
{
    if (initializing == m_initializing) {
        return;
    }
    m_initializing = initializing;
    emit initializingChanged();
}

void LightDevice::initializeDevice(int retry, std::function<void()> completionHandler)
{
    // A channel that lost its socket opens a new one; the first request makes the channel when there is none.
    if (supportsWebSockets() && m_webSocketConnection) {
        m_webSocketConnection->connect();
    }
    runInitializationStep(0, retry, std::move(completionHandler));
}

void LightDevice::runInitializationStep(int step, int retry, std::function<void()> completionHandler)
{
    // The chain's steps in order, each with the poll date it stamps once its result is known.
    struct Step {
        void (LightDevice::*poll)(PollCompletion);
        qint64 LightDevice::*pollDate;
    };
    static const std::array<Step, 4> steps{{
        {&LightDevice::requestGetAccessoryInfo, &LightDevice::m_lastAccessoryInfoPollDate},
        {&LightDevice::requestGetLightSettings, &LightDevice::m_lastLightSettingsPollDate},
        {&LightDevice::requestGetLightValues, &LightDevice::m_lastLightValuesPollDate},
        {&LightDevice::requestGetBatteryInfo, &LightDevice::m_lastBatteryInfoPollDate},
    }};
    const int stepCount = hasBattery() ? 4 : 3;
    if (step >= stepCount) {
        complete(completionHandler);
        return;
    }
    QPointer<LightDevice> self(this);
    const Step& current = steps.at(static_cast<std::size_t>(step));
    (this->*current.poll)([self, step, retry, pollDate = current.pollDate, completionHandler](bool success) {
        if (!self || self->retryDeviceInitialization(success, retry, completionHandler)) {
            return;
        }
        (*self).*pollDate = Clock::now();
        self->runInitializationStep(step + 1, retry, completionHandler);
    });
}

bool LightDevice::retryDeviceInitialization(bool success, int retry, std::function<void()> completionHandler)
{
    if (success || retry >= lastRetryNumber) {
        return false;
    }
    LD_LOG(Debug, General, QStringLiteral("initialize device %1: rerty %2").arg(internalName()).arg(retry));
    Clock::singleShot(initializationRetryDelay, this, [this, retry, completionHandler = std::move(completionHandler)] {
        initializeDevice(retry + 1, completionHandler);
    });
    return true;
}

void LightDevice::postDeviceDidFinishInitialization()
{
    NotificationCenter::defaultCenter().post(deviceDidFinishInitialization, this);
    setInitializing(false);
}

void LightDevice::identify()
{
    LD_LOG(Debug, General, QStringLiteral("identify %1").arg(internalName()));
    const std::shared_ptr<DeviceRequest> request = createRequest(RequestMethod::post, RequestUrl::identify);
    if (!request) {
        return;
    }
    QPointer<LightDevice> self(this);
    deviceConnection()->sendRequest(request, [self](const std::optional<QByteArray>&,
                                                    const std::optional<HttpResponse>& response,
                                                    const std::optional<TransportError>&) {
        if (self) {
            self->requestIdentify(response);
        }
    });
}

void LightDevice::requestIdentify(const std::optional<HttpResponse>& response)
{
    if (!hasStatus(response, 200)) {
        LD_LOG(Error, Network,
               QStringLiteral("got http error while sending identify request to device %1").arg(internalName()));
    }
}
