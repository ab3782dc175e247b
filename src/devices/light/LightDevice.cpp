#include "devices/light/LightDevice.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightNameStore.h"
#include "foundation/config/Preferences.h"
#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "securechannel/websocket/WebSocketDeviceConnection.h"
#include "usb/hid/USBDevice.h"

#include <QUuid>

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
      m_uid(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()), m_capabilities(*this), m_naming(*this),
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

double LightDevice::minimumBrightness() const
{
    return preferences().doubleValue(DefaultsKey::enforcedBrightnessMinimum);
}

void LightDevice::initializeDevice(int retry, std::function<void()> completionHandler)
{
    // A channel that lost its socket opens a new one; the first request makes the channel when there is none.
    if (supportsWebSockets() && webSocketConnection()) {
        webSocketConnection()->connect();
    }
    m_initialization.runStep(0, retry, std::move(completionHandler));
}
