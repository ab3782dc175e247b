#include "devices/light/LightDevice.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/DeviceNotifications.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightNameStore.h"
#include "devices/light/PairingBluetoothInfo.h"
#include "devices/light/ReplyHelpers.h"
#include "foundation/accessoryinfo/PowerInfo.h"
#include "foundation/config/DefaultsKeys.h"
#include "foundation/config/Preferences.h"
#include "foundation/lightsettings/RemoteControlAutoMode.h"
#include "foundation/lightsettings/RemoteControlSetting.h"
#include "foundation/lightvalues/DeviceType.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/RequestSendable.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "securechannel/websocket/WebSocketDeviceConnection.h"
#include "usb/hid/USBDevice.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUuid>

#include <array>
#include <chrono>

namespace {

// A light of no product.
const ProductTraits genericTraits;

// Traits that outlive the light, shared without being owned.
std::shared_ptr<const ProductTraits> referenced(const ProductTraits& traits)
{
    return std::shared_ptr<const ProductTraits>(std::shared_ptr<const ProductTraits>(), &traits);
}

} // namespace

LightDevice::LightDevice(DeviceManagement& manager, std::optional<NetService> bonjourService, QObject* parent)
    : LightDevice(manager, std::move(bonjourService), genericTraits, parent)
{
}

LightDevice::LightDevice(DeviceManagement& manager, std::optional<NetService> bonjourService,
                         const ProductTraits& traits, QObject* parent)
    : LightDevice(manager, std::move(bonjourService), nullptr, referenced(traits), parent)
{
}

LightDevice::LightDevice(DeviceManagement& manager, std::optional<NetService> bonjourService, ProductTraits&& traits,
                         QObject* parent)
    : LightDevice(manager, std::move(bonjourService), nullptr, std::make_shared<const ProductTraits>(std::move(traits)),
                  parent)
{
}

LightDevice::LightDevice(DeviceManagement& manager, std::shared_ptr<USBDevice> usbDevice, const ProductTraits& traits,
                         QObject* parent)
    : LightDevice(manager, std::nullopt, std::move(usbDevice), referenced(traits), parent)
{
}

LightDevice::LightDevice(DeviceManagement& manager, std::optional<NetService> bonjourService,
                         std::shared_ptr<USBDevice> usbDevice, std::shared_ptr<const ProductTraits> traits,
                         QObject* parent)
    : QObject(parent), m_manager(manager), m_traits(std::move(traits)),
      m_uid(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()), m_naming(*this),
      m_transport(*this, std::move(bonjourService), std::move(usbDevice)), m_documents(*this),
      m_uploads(*this, m_documents), m_initialization(*this), m_reachability(*this), m_editor(*this),
      m_linkedControls(*this), m_remotePairing(*this)
{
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

// Identity ---------------------------------------------------------------------------------------------------------

QString LightDevice::internalName() const
{
    if (bonjourService()) {
        return bonjourService()->name();
    }
    return usbDevice() ? usbDevice()->name() : QString();
}

QString LightDevice::description() const
{
    return QStringLiteral("<%1: 0x%2> %3")
        .arg(productClassName())
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(internalName());
}

std::optional<QString> LightDevice::customName(const QString& name) const
{
    return LightNameStore(preferences()).customName(name);
}

// Transports and requests --------------------------------------------------------------------------------------------

std::optional<QString> LightDevice::baseURL() const
{
    return m_transport.baseURL(supportsWebSockets());
}

std::shared_ptr<DeviceRequest> LightDevice::createRequest(RequestMethod method, RequestUrl path,
                                                          std::optional<QByteArray> data) const
{
    const std::optional<QString> base = baseURL();
    if (!base) {
        LD_LOG(Error, Network, QStringLiteral("baseURL not set (for creating URL from %1)").arg(rawValue(path)));
        return nullptr;
    }
    return m_transport.createRequest(*base, method, path, std::move(data));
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
    m_documents.accessoryInfo().setWorking(std::move(accessoryInfo));
    emit currentAccessoryInfoChanged();
}

void LightDevice::setOriginalAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo)
{
    m_documents.accessoryInfo().setConfirmed(std::move(accessoryInfo));
    emit originalAccessoryInfoChanged();
}

void LightDevice::setOriginalLightValues(std::unique_ptr<LightValues> values)
{
    m_documents.lightValues().setConfirmed(std::move(values));
    emit originalLightValuesChanged();
}

void LightDevice::setCurrentLightValues(std::unique_ptr<LightValues> values)
{
    disconnect(m_lightIsOnConnection);
    m_documents.lightValues().setWorking(std::move(values));
    LightValues* working = currentLightValues();
    m_linkedControls.observe(working);
    if (working) {
        m_lightIsOnConnection = connect(working, &LightValues::lightIsOnChanged, this, &LightDevice::powerOnChanged);
    }
    emit currentLightValuesChanged();
    emit powerOnChanged();
}

void LightDevice::setOriginalLightSettings(std::unique_ptr<LightSettings> settings)
{
    m_documents.lightSettings().setConfirmed(std::move(settings));
    emit originalLightSettingsChanged();
}

void LightDevice::setCurrentLightSettings(std::unique_ptr<LightSettings> settings)
{
    m_documents.lightSettings().setWorking(std::move(settings));
    emit currentLightSettingsChanged();
}

void LightDevice::setBatteryInfo(std::unique_ptr<BatteryInfo> batteryInfo)
{
    m_documents.batteryInfo().setConfirmed(std::move(batteryInfo));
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
    return currentLightValues() && currentLightValues()->lightIsOn();
}

void LightDevice::setPowerOn(bool powerOn)
{
    if (currentLightValues()) {
        currentLightValues()->setLightIsOn(powerOn);
    }
}

void LightDevice::toggleOnOff()
{
    if (!currentLightValues()) {
        return;
    }
    currentLightValues()->setLightIsOn(!currentLightValues()->lightIsOn());
    m_manager.services().notificationCenter.post(DeviceNotifications::lightsDidSwitch, this);
}

void LightDevice::setAwaitingRestart(bool awaiting)
{
    if (awaiting == m_awaitingRestart) {
        return;
    }
    m_awaitingRestart = awaiting;
    emit awaitingRestartChanged();
}

void LightDevice::updateAccessoryInfoPollIntervalManagerContext(AccessoryInfoPollIntervalManager::Context context)
{
    m_documents.accessoryInfoPollIntervalManager().setContext(context);
}

// Class constants ----------------------------------------------------------------------------------------------------

double LightDevice::clampedBrightness(double brightness) const
{
    double result = brightness <= minimumBrightness() ? minimumBrightness() : brightness;
    if (maximumBrightness() < result) {
        result = maximumBrightness();
    }
    return result;
}

QString LightDevice::productClassName() const
{
    return QString::fromLatin1(m_traits->className);
}

QString LightDevice::typeName() const
{
    return QCoreApplication::translate(m_traits->className, m_traits->typeName);
}

int LightDevice::firmwareUpdateChunkSize() const
{
    return usbDevice() ? m_traits->usbFirmwareUpdateChunkSize : m_traits->firmwareUpdateChunkSize;
}

int LightDevice::firmwareUploadRetryCount() const
{
    return usbDevice() ? m_traits->usbFirmwareUploadRetryCount : m_traits->firmwareUploadRetryCount;
}

std::optional<int> LightDevice::runningFirmwareBuild() const
{
    const AccessoryInfo* info = currentAccessoryInfo();
    return info ? std::optional<int>(info->firmwareBuildNumber()) : std::nullopt;
}

bool LightDevice::holds(const CapabilityRule& rule) const
{
    return rule.holds(usbDevice() != nullptr, runningFirmwareBuild());
}

double LightDevice::maximumBrightness() const
{
    constexpr double fullBrightness = 100.0;
    const AccessoryInfo* info = currentAccessoryInfo();
    if (!m_traits->powerSupplyLimitsBrightness || !info || !info->powerInfo()) {
        return fullBrightness;
    }
    return info->powerInfo()->maximumBrightness();
}

double LightDevice::minimumBrightness() const
{
    return preferences().doubleValue(DefaultsKey::enforcedBrightnessMinimum);
}

std::optional<DeviceType> LightDevice::deviceType() const
{
    if (usbDevice()) {
        return deviceTypeFromUsb(usbDevice()->vendorID(), usbDevice()->productID());
    }
    if (!bonjourService()) {
        return std::nullopt;
    }
    const std::optional<QString> text = bonjourService()->txtRecordValue(QStringLiteral("dt"));
    return text ? deviceTypeFromText(*text) : std::nullopt;
}

FirmwareVersionInfo LightDevice::versionInfo() const
{
    if (!m_versionInfo) {
        const DeviceServices::FirmwareVersionReader& reader = m_manager.services().firmwareVersionReader;
        m_versionInfo = (reader ? reader(firmwareFileName()) : std::nullopt).value_or(FirmwareVersionInfo{});
    }
    return *m_versionInfo;
}

bool LightDevice::isFirmwareUpdateAvailable() const
{
    const std::optional<int> build = runningFirmwareBuild();
    const bool updatable = m_traits->firstUpdatableBuild == 0 || (build && *build >= m_traits->firstUpdatableBuild);
    return m_traits->receivesFirmware && updatable && build && *build < versionInfo().build;
}

bool LightDevice::isCriticalFirmwareUpdateAvailable() const
{
    return isFirmwareUpdateAvailable() && currentAccessoryInfo()->firmwareBuildNumber() < criticalFirmwareBuildNumber();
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
    if (!supportsRemoteControl() || !currentLightSettings() || !currentLightSettings()->remoteControl() ||
        !currentLightSettings()->remoteControl()->autoMode() || !currentAccessoryInfo()) {
        return;
    }
    const QString key = DefaultsKeys::lastMeasuredLuxValueKey(currentAccessoryInfo()->serialNumber());
    const int measured = currentLightSettings()->remoteControl()->autoMode()->lastMeasuredLuxValue();
    UserDefaults& store = preferences().store();
    if (store.integerValue(key) != measured) {
        LD_LOG(Info, General, QStringLiteral("last measured brightness: %1 lx").arg(measured));
        store.setValue(key, measured);
    }
}

void LightDevice::initializeDevice(int retry, std::function<void()> completionHandler)
{
    // A channel that lost its socket opens a new one; the first request makes the channel when there is none.
    if (supportsWebSockets() && webSocketConnection()) {
        webSocketConnection()->connect();
    }
    m_initialization.runStep(0, retry, std::move(completionHandler));
}

void LightDevice::requestSetBLEPairing(std::function<void()> completionHandler)
{
    requestSetBluetoothPairing(PairingBluetoothInfo(1, std::nullopt), std::move(completionHandler));
}

void LightDevice::requestDisconnectBLEPairing(std::function<void()> completionHandler)
{
    requestSetBluetoothPairing(PairingBluetoothInfo(0, std::nullopt), std::move(completionHandler));
}
