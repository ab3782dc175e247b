/*
 * Polls a light for its documents, at most one per tick, and hands what arrives to the host. The
 * slots let a report be compared with the confirmed document (what the light last reported) and
 * the working one (which may hold edits). Light values or settings equal to the confirmed ones
 * leave the working ones alone, so an edit not yet uploaded survives a poll. A poll's reply goes
 * through its received method, which stores, reports and then completes; pushed bytes enter
 * through handleReceivedData without a request or completion.
 */
#include "devices/light/DocumentExchange.h"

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
    // The completion is called here, so a caller that gets false must only return; completing
    // again would answer the poll twice.
    ReplyHelpers::complete(completion, false);
    return false;
}

} // namespace

// These three intervals are read once, at construction; the accessory info interval is read again
// at each check, as it also depends on the context.
DocumentExchange::DocumentExchange(DocumentExchangeHost& host)
    : m_host(host), m_lightValuesPollInterval(host.preferences().seconds(DefaultsKey::lightValuesPollInterval)),
      m_lightSettingsPollInterval(host.preferences().seconds(DefaultsKey::lightSettingsPollInterval)),
      m_batteryInfoPollInterval(host.preferences().seconds(DefaultsKey::batteryInfoPollInterval))
{
    // Construction counts as the last poll of every document, so the first tick does not find them
    // all overdue.
    const Clock::TimePoint now = m_host.clock().now();
    m_lightValues.setLastPollTime(now);
    m_lightSettings.setLastPollTime(now);
    m_accessoryInfo.setLastPollTime(now);
    m_batteryInfo.setLastPollTime(now);
}

// The battery slot is left out because its polls pass no slot and so never set its flag.
void DocumentExchange::clearInFlight()
{
    m_lightSettings.setInFlight(false);
    m_lightValues.setInFlight(false);
    m_accessoryInfo.setInFlight(false);
}

// Polls --------------------------------------------------------------------------------------------------------------

void DocumentExchange::receiveDataFromDevicesIfNeeded()
{
    // The poll times stay as they are here, so a poll that falls due meanwhile goes out on a later
    // tick.
    if (m_host.isBusy() || m_host.pushesChanges()) {
        return;
    }
    const Clock::TimePoint now = m_host.clock().now();
    // The order is a priority: with values and settings both due, this call polls the values and a
    // later one the settings. Held values do not block the documents below. The time is set even
    // when the request could not be sent, so a failed attempt waits a full interval too.
    if (!m_host.lightValuesHeld() && m_lightValues.isPollDue(now, m_lightValuesPollInterval)) {
        requestGetLightValues({});
        m_lightValues.setLastPollTime(now);
    } else if (m_lightSettings.isPollDue(now, m_lightSettingsPollInterval)) {
        requestGetLightSettings({});
        m_lightSettings.setLastPollTime(now);
    } else if (m_accessoryInfo.isPollDue(now, m_accessoryInfoPollIntervalManager.interval(m_host.preferences()))) {
        requestGetAccessoryInfo({});
        m_accessoryInfo.setLastPollTime(now);
    } else if (m_host.hasBattery() && m_batteryInfo.isPollDue(now, m_batteryInfoPollInterval)) {
        requestGetBatteryInfo({});
        m_batteryInfo.setLastPollTime(now);
    }
}

// Every path that ends without a request completes with false at once. A null slot means that
// polls of this document may overlap.
template <typename T>
void DocumentExchange::poll(RequestUrl path, DocumentSlot<T>* guarded, ReceivedHandler<T> handler,
                            PollCompletion completionHandler)
{
    if (guarded && guarded->inFlight()) {
        ReplyHelpers::complete(completionHandler, false);
        return;
    }
    const std::shared_ptr<DeviceRequest> request = m_host.createRequest(RequestMethod::get, path);
    if (!request) {
        ReplyHelpers::complete(completionHandler, false);
        return;
    }
    // Set before sending: if the reply handler ran during the send, setting the flag afterwards
    // would leave it set with no request out.
    if (guarded) {
        guarded->setInFlight(true);
    }
    RequestSendable* connection = m_host.deviceConnection();
    const bool sent =
        connection != nullptr &&
        ReplyHelpers::sendDecoding<T>(*connection, m_host.decodingOptions(), m_host.replyContext(), request,
                                      [this, guarded, handler, completionHandler](
                                          std::unique_ptr<T> record, const std::optional<HttpResponse>& response,
                                          const std::optional<TransportError>&) {
                                          // The exchange and its slots live as long as the reply context.
                                          if (response) {
                                              // Any status counts as an answer, even 403 or 500; a
                                              // transport error without a response records
                                              // nothing.
                                              m_host.recordDelivery(ChangeDelivery::Event::answered);
                                          }
                                          // Cleared before the handler runs, so that a completion
                                          // may poll the same document again at once.
                                          if (guarded) {
                                              guarded->setInFlight(false);
                                          }
                                          (this->*handler)(std::move(record), response, completionHandler);
                                      });
    // The lambda captured copies, so the completion is still usable here. Without clearing the
    // flag, later polls of this document would be refused as already in flight.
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
    // Told apart from other failures because it changes the host's forbidden state, which is why
    // isUsableReply is not used here.
    if (response->statusCode == 403) {
        LD_LOG(Info, Network, QStringLiteral("got %1 (API forbidden)").arg(response->statusCode));
        m_host.updateApiForbidden(true);
        ReplyHelpers::complete(completionHandler, false);
        return;
    }
    if (response->statusCode != 200) {
        ReplyHelpers::complete(completionHandler, false);
        return;
    }
    // Example: confirmed 20, edited to 50. A report of 20 changes nothing and the edit stays; 50
    // only moves the confirmed values; 30 replaces both, and the edit is lost.
    if (!m_lightValues.isConfirmed(*values)) {
        // Copied first, since the next line gives the received object away.
        std::unique_ptr<LightValues> working = values->copy();
        m_host.setOriginalLightValues(std::move(values));
        if (!m_lightValues.isWorking(*working)) {
            // The order matters: observers and the host hear of the change while the old working
            // values are still in place, and deviceConfigurationDidChange follows once the new
            // ones are set.
            m_host.report(DeviceEvent::deviceConfigurationWillChange);
            m_host.willChangeCurrentLightValues(*working);
            m_host.setCurrentLightValues(std::move(working));
            m_host.report(DeviceEvent::deviceConfigurationDidChange);
        }
    }
    // A 200 shows that the API answers again, so this runs even when the values are unchanged.
    m_host.updateApiForbidden(false);
    ReplyHelpers::complete(completionHandler, true);
}

void DocumentExchange::lightSettingsReceived(std::unique_ptr<LightSettings> settings,
                                             const std::optional<HttpResponse>& response,
                                             const PollCompletion& completionHandler)
{
    if (!isUsableReply(settings, response, completionHandler)) {
        return;
    }
    // Same two comparisons as for the light values, but settings have no report ahead of the
    // change.
    if (!m_lightSettings.isConfirmed(*settings)) {
        std::unique_ptr<LightSettings> working = settings->copy();
        m_host.setOriginalLightSettings(std::move(settings));
        if (!m_lightSettings.isWorking(*working)) {
            m_host.setCurrentLightSettings(std::move(working));
            m_host.report(DeviceEvent::deviceSettingsDidChange);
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
    // When the pairing state is wanted too, the info is held back until that second request ends,
    // so both are applied and reported together.
    if (!m_host.shouldDownloadBluetoothPairing()) {
        applyAccessoryInfo(std::move(accessoryInfo));
        ReplyHelpers::complete(completionHandler, true);
        return;
    }
    // Shared ownership keeps the lambda below copyable, as a std::function requires; capturing the
    // unique_ptr would make it move-only.
    std::shared_ptr<AccessoryInfo> received(std::move(accessoryInfo));
    QPointer<QObject> context(&m_host.replyContext());
    m_host.requestGetBLEPairing(
        [this, context, received, completionHandler](std::optional<BluetoothInfo::PairingState> state,
                                                     const std::optional<TransportError>&) {
            // Once the reply context is gone, this exchange may be gone too, so nothing of it is
            // touched and the completion is not called.
            if (!context) {
                return;
            }
            // A failed pairing request does not fail the poll: the info is applied without a new
            // pairing state.
            if (state && received->bluetoothInfo()) {
                received->bluetoothInfo()->setPairing(*state);
            }
            applyAccessoryInfo(received->copy());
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
    // Only one comparison is needed: no working copy of the battery info is edited here.
    if (!m_batteryInfo.isConfirmed(*batteryInfo)) {
        m_host.setBatteryInfo(std::move(batteryInfo));
        m_host.report(DeviceEvent::batteryInfoDidChange);
    }
    ReplyHelpers::complete(completionHandler, true);
}

// Received documents -------------------------------------------------------------------------------------------------

void DocumentExchange::applyAccessoryInfo(std::unique_ptr<AccessoryInfo> accessoryInfo)
{
    // A name given here and not uploaded yet stays over the light's report of the name it had: a poll sent before the
    // rename often answers after it, and the upload waits for that answer. A name the light reports having taken from
    // elsewhere meanwhile wins, as the light's other documents do.
    const AccessoryInfo* working = m_accessoryInfo.working();
    const AccessoryInfo* confirmed = m_accessoryInfo.confirmed();
    // Example: confirmed "Desk", working "Lamp". A report of "Desk" is taken as the old name and
    // "Lamp" stays; a report of "Shelf" is adopted.
    const bool renamePending = working != nullptr && confirmed != nullptr && !working->hasSameDisplayName(confirmed) &&
                               accessoryInfo->hasSameDisplayName(confirmed);
    // Copied now, because the host calls below may replace the documents these pointers refer to.
    const std::optional<QString> pendingName = renamePending ? working->displayName() : std::nullopt;

    bool changed = false;
    if (!m_accessoryInfo.isConfirmed(*accessoryInfo)) {
        // Stored before the pending name is written in, so the confirmed document keeps the
        // light's own name and the next stale report is still recognised.
        m_host.setOriginalAccessoryInfo(accessoryInfo->copy());
        changed = true;
    }
    if (renamePending) {
        accessoryInfo->setDisplayName(pendingName);
    }
    if (!m_accessoryInfo.isWorking(*accessoryInfo)) {
        m_host.adoptCurrentAccessoryInfo(std::move(accessoryInfo));
        changed = true;
    }
    // Reached even when nothing changed, and only after the documents are set, so the host finds
    // them in place.
    if (!m_reportedInitialized) {
        m_reportedInitialized = true;
        m_host.reportInitialized();
    }
    // One report covers a change of either document or of both.
    if (changed) {
        m_host.report(DeviceEvent::deviceInfoDidChange);
    }
}

template <typename T> std::unique_ptr<T> DocumentExchange::decodePushed(RequestUrl url, const QByteArray& data) const
{
    Decoded<T> decoded = T::decode(data, m_host.decodingOptions());
    if (!decoded) {
        LD_LOG(Error, Network, QStringLiteral("dropped pushed %1: %2").arg(rawValue(url), decoded.error()));
    }
    // The result is null when decoding failed; the callers then leave the host's documents as they
    // were.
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
            // Unlike a poll, a push that differs from the confirmed settings replaces the working
            // ones without comparing them, so it is reported even if they already matched.
            m_host.setCurrentLightSettings(settings->copy());
            m_host.setOriginalLightSettings(std::move(settings));
            m_host.report(DeviceEvent::deviceSettingsDidChange);
        }
        return;
    case RequestUrl::lights:
        if (std::unique_ptr<LightValues> values = decodePushed<LightValues>(url, *data);
            values && !m_lightValues.isConfirmed(*values)) {
            // Sent before either document is replaced; on a poll the confirmed values have already
            // changed by then.
            m_host.report(DeviceEvent::deviceConfigurationWillChange);
            m_host.setCurrentLightValues(values->copy());
            m_host.setOriginalLightValues(std::move(values));
            m_host.report(DeviceEvent::deviceConfigurationDidChange);
        }
        return;
    case RequestUrl::accessoryInfo:
        if (std::unique_ptr<AccessoryInfo> accessoryInfo = decodePushed<AccessoryInfo>(url, *data)) {
            // Takes the same path as a polled info, so a pending rename survives a push and a push
            // can also be what reports the light as initialized.
            applyAccessoryInfo(std::move(accessoryInfo));
        }
        return;
    default:
        // Other sources are ignored without a log entry.
        if (source == ReceivedDataSource::usb) {
            LD_LOG(Error, General, QStringLiteral("unhandled USB report %1 received").arg(rawValue(url)));
        }
        return;
    }
}
