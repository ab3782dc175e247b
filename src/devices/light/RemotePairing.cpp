/*
 * Derives what the interface shows of a light's Bluetooth remote from the working accessory info,
 * and sends the requests that start, end and query pairing. Path observers turn changes of the
 * Bluetooth record into the light's own change signals, while the getters read that record afresh
 * on every call, so no derived value is cached here. The requests do not write the record: what
 * the getters answer changes only with the record itself. The last method keeps the remote's
 * measured lux value in the preferences.
 */
#include "devices/light/RemotePairing.h"

#include "devices/light/LightDevice.h"
#include "devices/light/LightPaths.h"
#include "devices/light/PairingBluetoothInfo.h"
#include "devices/light/ReplyHelpers.h"
#include "foundation/config/DefaultsKeys.h"
#include "foundation/config/Preferences.h"
#include "foundation/lightsettings/RemoteControlAutoMode.h"
#include "foundation/lightsettings/RemoteControlInfo.h"
#include "foundation/lightsettings/RemoteControlSetting.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/RequestSendable.h"
#include "platform/PathObserver.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

namespace {

// Both strings go to translate() as its disambiguation, which is part of the lookup: a changed
// string no longer finds the translations made for it.
const char* const pairingActionComment = "remote pairing action button";
const char* const pairingTooltipComment = "remote control pairing tooltip";

// The texts keep the light's translation context, where the translations were made.
QString tr(const char* text, const char* comment)
{
    return QCoreApplication::translate("LightDevice", text, comment);
}

bool isPaired(const BluetoothInfo& bluetooth)
{
    return bluetooth.paired() == BluetoothInfo::PairedState::Paired;
}

} // namespace

RemotePairing::RemotePairing(LightDevice& light, DocumentExchange& documents) : m_light(light), m_documents(documents)
{
    observe();
}

RemotePairing::~RemotePairing() = default;

void RemotePairing::observe()
{
    // Each path re-attaches when the accessory info or its Bluetooth record is replaced, so the derived properties
    // follow every record the light adopts as well as edits of the working one.
    m_observers = std::make_unique<QObject>();
    LightDevice* light = &m_light;
    // The new value is ignored because the getters read the record themselves. Handlers capture
    // the light as a plain pointer, which holds because the observers end with this object, and
    // that lives as long as the light.
    const auto follow = [this, light](PropertyPath path, std::function<void()> changed) {
        new PathObserver(
            light, path.toString(), [changed = std::move(changed)](const QVariant&) { changed(); }, m_observers.get());
    };
    follow(LightPaths::remotePairing, [light] { emit light->isPairingRemoteChanged(); });
    // The paired state decides the connected flag, both texts, the image and the tooltip, so one
    // change announces them all. A new property that depends on isRemotePaired() needs its signal
    // here too.
    follow(LightPaths::remotePaired, [light] {
        emit light->isRemotePairedChanged();
        emit light->isRemoteConnectedChanged();
        emit light->pairingActionLocalizedStringChanged();
        emit light->pairedStateLocalizedStringChanged();
        emit light->connectedRemoteControlImageChanged();
        emit light->remoteControlTooltipChanged();
    });
    // The image names the remote too, so it follows the remote's record as the tooltip does.
    follow(LightPaths::remoteAccessoryId, [light] {
        emit light->isRemoteConnectedChanged();
        emit light->pairedStateLocalizedStringChanged();
        emit light->connectedRemoteControlImageChanged();
        emit light->remoteControlTooltipChanged();
    });
}

// Null when there is no working accessory info or it has no Bluetooth record. Since the record can
// be replaced, callers look it up each time instead of keeping the pointer.
BluetoothInfo* RemotePairing::workingBluetoothInfo() const
{
    AccessoryInfo* info = m_documents.accessoryInfo().working();
    return info ? info->bluetoothInfo() : nullptr;
}

bool RemotePairing::isPairingRemote() const
{
    const BluetoothInfo* bluetooth = workingBluetoothInfo();
    return m_light.supportsRemoteControl() && bluetooth && bluetooth->pairing() == BluetoothInfo::PairingState::Pairing;
}

// Edits the working record only and sends no request itself; without a Bluetooth record the call
// does nothing. Ending also turns isRemotePaired() false at once, because NotReported does not
// count as paired.
void RemotePairing::setIsPairingRemote(bool pairing)
{
    BluetoothInfo* bluetooth = workingBluetoothInfo();
    if (!bluetooth) {
        return;
    }
    if (pairing) {
        bluetooth->setPairing(BluetoothInfo::PairingState::Pairing);
        return;
    }
    // Ending the pairing forgets the paired remote until the light reports its state again.
    bluetooth->setPairing(BluetoothInfo::PairingState::NotReported);
    bluetooth->setPaired(BluetoothInfo::PairedState::NotReported);
}

bool RemotePairing::isRemotePaired() const
{
    const BluetoothInfo* bluetooth = workingBluetoothInfo();
    return m_light.supportsRemoteControl() && bluetooth && isPaired(*bluetooth);
}

bool RemotePairing::isRemoteConnected() const
{
    const BluetoothInfo* bluetooth = workingBluetoothInfo();
    // The record needs no null check of its own: isRemotePaired() is true only when there is one,
    // and it is evaluated first.
    return isRemotePaired() && bluetooth->remoteControl();
}

std::optional<QString> RemotePairing::pairingActionLocalizedString() const
{
    if (!m_light.supportsRemoteControl()) {
        return std::nullopt;
    }
    // The choice rests on pairing alone, so a remote that is paired but not connected is still
    // offered "Unpair".
    return isRemotePaired() ? tr("Unpair", pairingActionComment) : tr("Start Pairing…", pairingActionComment);
}

std::optional<QString> RemotePairing::pairedStateLocalizedString() const
{
    if (!isRemotePaired()) {
        return std::nullopt;
    }
    return isRemoteConnected() ? tr("Connected", pairingActionComment) : tr("Paired", pairingActionComment);
}

std::optional<QString> RemotePairing::connectedRemoteControlImageName() const
{
    const BluetoothInfo* bluetooth = workingBluetoothInfo();
    if (!m_light.supportsRemoteControl() || !bluetooth) {
        return std::nullopt;
    }
    // Tested before the remote's record, so an unpaired light shows the disconnected image even if
    // its record still names a remote.
    if (!isPaired(*bluetooth)) {
        return QStringLiteral("remotecontrol_disconnected");
    }
    if (const RemoteControlInfo* remote = bluetooth->remoteControl()) {
        // An accessory id "AB12" gives "remotecontrol_ab12". Qt resource paths are case-sensitive,
        // so the images must be stored under lower-case names.
        return QStringLiteral("remotecontrol_%1").arg(remote->accessoryId().toLower());
    }
    return QStringLiteral("remotecontrol_paired");
}

// The image is null both when there is no name and when no resource exists under it, as for a
// remote whose id has no picture.
QImage RemotePairing::connectedRemoteControlImage() const
{
    const std::optional<QString> name = connectedRemoteControlImageName();
    return name ? QImage(QStringLiteral(":/images/%1.png").arg(*name)) : QImage();
}

// Goes through the same three cases as the image name: not paired, paired with a known remote, and
// paired without a remote record. The id is shown as the record has it, not in lower case.
std::optional<QString> RemotePairing::remoteControlTooltip() const
{
    const BluetoothInfo* bluetooth = workingBluetoothInfo();
    if (!bluetooth) {
        return std::nullopt;
    }
    if (!isPaired(*bluetooth)) {
        return tr("Pellix (disconnected). Click to start pairing…", pairingTooltipComment);
    }
    if (const RemoteControlInfo* remote = bluetooth->remoteControl()) {
        return tr("Pellix (assigned to %1)", pairingTooltipComment).arg(remote->accessoryId());
    }
    return tr("Pellix (paired)", pairingTooltipComment);
}

// The completion gets no result and runs after a failed reply as after a good one. It must not be
// empty, and since the handler is not tied to the light, whatever it captures has to last until
// the reply.
void RemotePairing::requestSetBluetoothPairing(const PairingBluetoothInfo& pairingInfo,
                                               std::function<void()> completionHandler)
{
    const std::shared_ptr<DeviceRequest> request =
        m_light.createRequest(RequestMethod::put, RequestUrl::blePairing, pairingInfo.encode());
    // The reply carries nothing the light needs; the caller learns the outcome from the next accessory info.
    const DecodingOptions limits = m_light.decodingOptions();
    // Without a request the && stops before the connection is touched. In that case, or when the
    // connection declines, the completion runs below, before this method returns.
    const bool sent =
        request &&
        m_light.deviceConnection()->sendRequestReturningResponse<EmptyResponse>(
            request, limits.ignoreTemperature, limits.deviceMinimumBrightness, limits.deviceMaximumBrightness,
            [completionHandler](std::unique_ptr<EmptyResponse>, const std::optional<HttpResponse>&,
                                const std::optional<TransportError>&) { completionHandler(); });
    if (!sent) {
        completionHandler();
    }
}

// Unlike the upload, this goes through sendDecoding(), which drops the reply once the light is
// gone; the completion then never runs.
void RemotePairing::requestGetBLEPairing(PairingCompletion completionHandler)
{
    const std::shared_ptr<DeviceRequest> request = m_light.createRequest(RequestMethod::get, RequestUrl::blePairing);
    const bool sent =
        request &&
        ReplyHelpers::sendDecoding<PairingBluetoothInfo>(
            *m_light.deviceConnection(), m_light.decodingOptions(), m_light, request,
            [completionHandler](std::unique_ptr<PairingBluetoothInfo> reply, const std::optional<HttpResponse>&,
                                const std::optional<TransportError>& error) {
                std::optional<BluetoothInfo::PairingState> state;
                if (reply && reply->pairingStatus()) {
                    // Reads pairingStatus, not pairing: 1 means pairing, and another number, such
                    // as 0 or 2, means not pairing. A missing status leaves the state empty
                    // instead of reading as not pairing.
                    state = *reply->pairingStatus() == 1 ? BluetoothInfo::PairingState::Pairing
                                                         : BluetoothInfo::PairingState::NotPairing;
                }
                completionHandler(state, error);
            });
    if (!sent) {
        // Two empty arguments mean nothing was sent, but a reply without a status and without an
        // error looks the same to the caller.
        completionHandler(std::nullopt, std::nullopt);
    }
}

void RemotePairing::requestSetBLEPairing(std::function<void()> completionHandler)
{
    // The status is left out, so the body is {"bt-info":{"pairing":1}}; disconnecting sends 0 in
    // the same place.
    requestSetBluetoothPairing(PairingBluetoothInfo(1, std::nullopt), std::move(completionHandler));
}

void RemotePairing::requestDisconnectBLEPairing(std::function<void()> completionHandler)
{
    requestSetBluetoothPairing(PairingBluetoothInfo(0, std::nullopt), std::move(completionHandler));
}

void RemotePairing::logLastMeasuredLuxValue()
{
    // The tests run from the outside in, so that each pointer in the chain is known to be set
    // before the next is read through it.
    if (!m_light.supportsRemoteControl() || !m_light.currentLightSettings() ||
        !m_light.currentLightSettings()->remoteControl() ||
        !m_light.currentLightSettings()->remoteControl()->autoMode() || !m_light.currentAccessoryInfo()) {
        return;
    }
    // The serial number is part of the key, so each light keeps its own last value.
    const QString key = DefaultsKeys::lastMeasuredLuxValueKey(m_light.currentAccessoryInfo()->serialNumber());
    const int measured = m_light.currentLightSettings()->remoteControl()->autoMode()->lastMeasuredLuxValue();
    UserDefaults& store = m_light.preferences().store();
    // With 120 stored, a reading of 120 neither logs nor writes, while 130 does both; repeated
    // calls with an unchanged value stay quiet.
    if (store.integerValue(key) != measured) {
        LD_LOG(Info, General, QStringLiteral("last measured brightness: %1 lx").arg(measured));
        store.setValue(key, measured);
    }
}
