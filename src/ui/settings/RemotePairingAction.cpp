/*
 * Turns a click into one PUT request for a light and settles it when the outcome is known.
 * pairOrUnpair picks the direction from the light's present state, raises the running flag and
 * sends; the reply, or a send that fails at once, goes through finish, which lowers the flag and,
 * if the light still exists, records the new state or shows an alert. While the flag is up,
 * further clicks are dropped.
 */
#include "ui/settings/RemotePairingAction.h"

#include "devices/light/LightDevice.h"
#include "devices/light/PairingBluetoothInfo.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/RequestSendable.h"
#include "ui/kit/AlertPresenter.h"
#include "ui/settings/GeneralSettingsAlerts.h"

#include <QWidget>

namespace {

constexpr int okStatus = 200;

} // namespace

RemotePairingAction::RemotePairingAction(AlertPresenter& alerts, QWidget& asker, QObject* parent)
    : QObject(parent), m_alerts(alerts), m_asker(&asker)
{
}

RemotePairingAction::~RemotePairingAction() = default;

void RemotePairingAction::pairOrUnpair(LightDevice& light)
{
    if (m_running || !light.supportsRemoteControl()) {
        return;
    }
    // The direction is fixed here and carried to finish, so the reply is judged by what was asked
    // even if the light's state changes meanwhile.
    const bool pairing = !light.isRemotePaired();
    const std::shared_ptr<DeviceRequest> request = light.createRequest(
        RequestMethod::put, RequestUrl::blePairing, PairingBluetoothInfo(pairing ? 1 : 0, std::nullopt).encode());
    RequestSendable* connection = light.deviceConnection();
    if (!request || connection == nullptr) {
        // Without an address or a connection the light cannot be asked at all; the click must not go unanswered.
        LD_LOG(Error, UserInterface,
               QStringLiteral("%1 no pairing request for %2")
                   .arg(QStringLiteral("pairRemoteButtonAction(_:)"), light.description()));
        m_alerts.runAlert(GeneralSettingsAlerts::pairingNotSent(light.name(), pairing), m_asker);
        return;
    }
    setRunning(true);
    const DecodingOptions limits = light.decodingOptions();
    // The reply can come after either object is gone, so the callback holds pointers that turn
    // null when their object is destroyed.
    const QPointer<RemotePairingAction> self(this);
    const QPointer<LightDevice> guarded(&light);
    const bool sent = connection->sendRequestReturningResponse<EmptyResponse>(
        request, limits.ignoreTemperature, limits.deviceMinimumBrightness, limits.deviceMaximumBrightness,
        [self, guarded, pairing](std::unique_ptr<EmptyResponse>, const std::optional<HttpResponse>& response,
                                 const std::optional<TransportError>&) {
            if (self) {
                self->finish(guarded, pairing, response && response->statusCode == okStatus);
            }
        });
    // A request that did not go out ends like a refused one; otherwise the flag raised above would
    // block every later click.
    if (!sent) {
        finish(guarded, pairing, false);
    }
}

void RemotePairingAction::finish(const QPointer<LightDevice>& light, bool pairing, bool accepted)
{
    // Comes before the check for the light: a light deleted during the request would otherwise
    // leave the action running for good.
    setRunning(false);
    if (!light) {
        return;
    }
    if (accepted) {
        light->setIsPairingRemote(pairing);
        return;
    }
    LD_LOG(Error, UserInterface,
           QStringLiteral("%1 %2 refused for %3")
               .arg(QStringLiteral("pairRemoteButtonAction(_:)"),
                    pairing ? QStringLiteral("pairing") : QStringLiteral("unpairing"), light->description()));
    m_alerts.runAlert(GeneralSettingsAlerts::pairingFailed(light->name(), pairing), m_asker);
}

void RemotePairingAction::setRunning(bool running)
{
    // The flag is stored before the signal goes out, so a listener that asks isRunning() already
    // gets the new state.
    if (running != m_running) {
        m_running = running;
        emit runningChanged(running);
    }
}
