// Pairing a light with its Bluetooth remote control: what the interface shows of the remote, derived from the
// working accessory info, and the requests that start and end pairing.

#include "devices/light/LightDevice.h"

#include "devices/light/PairingBluetoothInfo.h"
#include "foundation/lightsettings/RemoteControlInfo.h"
#include "foundation/requests/RequestSendable.h"
#include "platform/PathObserver.h"

namespace {

// The second argument of tr() is part of a translation's key: the same English text under another
// disambiguation is another entry. Changing these words therefore detaches existing translations.
// The paired-state texts share the action button's string.
const char* const pairingActionComment = "remote pairing action button";
const char* const pairingTooltipComment = "remote control pairing tooltip";

// The working Bluetooth record, or null when the light has no working accessory info or that info
// has no record. Callers ask for it anew each time and do not keep the pointer, because the record
// can be replaced.
BluetoothInfo* workingBluetoothInfo(const LightDevice& light)
{
    const AccessoryInfo* info = light.currentAccessoryInfo();
    return info ? info->bluetoothInfo() : nullptr;
}

// Only Paired counts. NotReported, which setIsPairingRemote writes when pairing ends, reads as not
// paired.
bool isPaired(const BluetoothInfo& bluetooth)
{
    return bluetooth.paired() == BluetoothInfo::PairedState::Paired;
}

} // namespace

// The observers hang on one holder object, so calling this again replaces the whole set and no
// signal is emitted twice for one change.
void LightDevice::observeRemotePairing()
{
    // Each path re-attaches when the accessory info or its Bluetooth record is replaced, so the derived properties
    // follow every record the light adopts as well as edits of the working one.
    m_remotePairingObservers = std::make_unique<QObject>();
    const auto follow = [this](const QString& path, std::function<void()> changed) {
        new PathObserver(
            this, path, [changed = std::move(changed)](const QVariant&) { changed(); }, m_remotePairingObservers.get());
    };
    follow(QStringLiteral("currentAccessoryInfo.bluetoothInfo.pairing"), [this] { emit isPairingRemoteChanged(); });
    // Everything derived from the paired state is announced here, including the connected state,
    // since isRemoteConnected is false for an unpaired remote. A new property that reads the
    // paired state needs its signal in this list.
    follow(QStringLiteral("currentAccessoryInfo.bluetoothInfo.paired"), [this] {
        emit isRemotePairedChanged();
        emit isRemoteConnectedChanged();
        emit pairingActionLocalizedStringChanged();
        emit pairedStateLocalizedStringChanged();
        emit connectedRemoteControlImageChanged();
        emit remoteControlTooltipChanged();
    });
    // The image names the remote too, so it follows the remote's record as the tooltip does.
    follow(QStringLiteral("currentAccessoryInfo.bluetoothInfo.remoteControl.accessoryId"), [this] {
        // The paired flag and the action text do not depend on which remote is recorded, so their
        // signals are left out.
        emit isRemoteConnectedChanged();
        emit pairedStateLocalizedStringChanged();
        emit connectedRemoteControlImageChanged();
        emit remoteControlTooltipChanged();
    });
}

// False for a light without remote support, even if its record says Pairing.
bool LightDevice::isPairingRemote() const
{
    const BluetoothInfo* bluetooth = workingBluetoothInfo(*this);
    return supportsRemoteControl() && bluetooth && bluetooth->pairing() == BluetoothInfo::PairingState::Pairing;
}

// Edits the working record only and sends nothing; requestSetBLEPairing and
// requestDisconnectBLEPairing do the sending. Without a record the call has no effect.
void LightDevice::setIsPairingRemote(bool pairing)
{
    BluetoothInfo* bluetooth = workingBluetoothInfo(*this);
    if (!bluetooth) {
        return;
    }
    if (pairing) {
        // The paired state is left as it is while pairing starts.
        bluetooth->setPairing(BluetoothInfo::PairingState::Pairing);
        return;
    }
    // Ending the pairing forgets the paired remote until the light reports its state again.
    bluetooth->setPairing(BluetoothInfo::PairingState::NotReported);
    bluetooth->setPaired(BluetoothInfo::PairedState::NotReported);
}

bool LightDevice::isRemotePaired() const
{
    const BluetoothInfo* bluetooth = workingBluetoothInfo(*this);
    return supportsRemoteControl() && bluetooth && isPaired(*bluetooth);
}

bool LightDevice::isRemoteConnected() const
{
    const BluetoothInfo* bluetooth = workingBluetoothInfo(*this);
    // isRemotePaired is true only with a record, so the short circuit also guards the dereference.
    return isRemotePaired() && bluetooth->remoteControl();
}

// No value means there is no action to offer. Otherwise the text names what a click would do, not
// the present state.
std::optional<QString> LightDevice::pairingActionLocalizedString() const
{
    if (!supportsRemoteControl()) {
        return std::nullopt;
    }
    return isRemotePaired() ? tr("Unpair", pairingActionComment) : tr("Start Pairing…", pairingActionComment);
}

// A paired light whose record names no remote reads "Paired"; once a remote is recorded it reads
// "Connected".
std::optional<QString> LightDevice::pairedStateLocalizedString() const
{
    if (!isRemotePaired()) {
        return std::nullopt;
    }
    return isRemoteConnected() ? tr("Connected", pairingActionComment) : tr("Paired", pairingActionComment);
}

// The checks run from no support or record, through not paired, to paired with or without a known
// remote. remoteControlTooltip makes the same distinctions for a record, so a new state belongs in
// both.
std::optional<QString> LightDevice::connectedRemoteControlImageName() const
{
    const BluetoothInfo* bluetooth = workingBluetoothInfo(*this);
    if (!supportsRemoteControl() || !bluetooth) {
        return std::nullopt;
    }
    if (!isPaired(*bluetooth)) {
        return QStringLiteral("remotecontrol_disconnected");
    }
    if (const RemoteControlInfo* remote = bluetooth->remoteControl()) {
        // Resource paths are case-sensitive, hence the lower case: an accessory id "AB12" would
        // give "remotecontrol_ab12".
        return QStringLiteral("remotecontrol_%1").arg(remote->accessoryId().toLower());
    }
    return QStringLiteral("remotecontrol_paired");
}

// A null image results both when there is no name and when no resource exists for the name, as for
// a remote without a picture.
QImage LightDevice::connectedRemoteControlImage() const
{
    const std::optional<QString> name = connectedRemoteControlImageName();
    return name ? QImage(QStringLiteral(":/images/%1.png").arg(*name)) : QImage();
}

std::optional<QString> LightDevice::remoteControlTooltip() const
{
    const BluetoothInfo* bluetooth = workingBluetoothInfo(*this);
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

// The first value tells the two requests apart: 1 starts pairing here, 0 ends it in
// requestDisconnectBLEPairing.
void LightDevice::requestSetBLEPairing(std::function<void()> completionHandler)
{
    requestSetBluetoothPairing(PairingBluetoothInfo(1, std::nullopt), std::move(completionHandler));
}

void LightDevice::requestDisconnectBLEPairing(std::function<void()> completionHandler)
{
    requestSetBluetoothPairing(PairingBluetoothInfo(0, std::nullopt), std::move(completionHandler));
}

// completionHandler must be callable, as it is invoked without a check. It runs after a failed
// reply as well as a good one, so its call does not mean that the light agreed.
void LightDevice::requestSetBluetoothPairing(const PairingBluetoothInfo& pairingInfo,
                                             std::function<void()> completionHandler)
{
    const std::shared_ptr<DeviceRequest> request =
        createRequest(RequestMethod::put, RequestUrl::blePairing, pairingInfo.encode());
    // The reply carries nothing the light needs; the caller learns the outcome from the next accessory info.
    const bool sent =
        request && deviceConnection()->sendRequestReturningResponse<EmptyResponse>(
                       request, ignoreTemperature(), minimumBrightness(), maximumBrightness(),
                       [completionHandler](std::unique_ptr<EmptyResponse>, const std::optional<HttpResponse>&,
                                           const std::optional<TransportError>&) { completionHandler(); });
    // Reached when no request could be made or the connection did not take it; the caller is told
    // at once instead of waiting. The lambda above holds a copy of the handler because this call
    // still needs the original.
    if (!sent) {
        completionHandler();
    }
}
