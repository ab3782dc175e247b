#include "devices/firmware/FirmwareUpdater.h"

#include "devices/firmware/ShippedFirmwareVersions.h"
#include "devices/light/DeviceManagement.h"
#include "devices/light/DeviceNotifications.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightDevice.h"
#include "devices/pinger/DevicePinger.h"
#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/RequestSendable.h"
#include "platform/Clock.h"

namespace {

// What the log reports for a prepare request that got no HTTP response at all.
constexpr int noResponseStatus = 408;

bool hasStatus(const std::optional<HttpResponse>& response, std::initializer_list<int> statuses)
{
    return response && std::find(statuses.begin(), statuses.end(), response->statusCode) != statuses.end();
}

} // namespace

FirmwareUpdater::FirmwareUpdater(LightDevice& light)
    : QObject(&light), m_light(light), m_timeoutTimer(light.clock().createTimer(Timer::Mode::singleShot))
{
    connect(m_timeoutTimer.get(), &Timer::timeout, this, &FirmwareUpdater::timedOut);
}

FirmwareUpdater::~FirmwareUpdater() = default;

FirmwareUpdater& FirmwareUpdater::forLight(LightDevice& light)
{
    if (auto* existing = light.findChild<FirmwareUpdater*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *existing;
    }
    return *new FirmwareUpdater(light);
}

DeviceServices::FirmwareVersionReader FirmwareUpdater::shippedVersionReader()
{
    return [versions = std::make_shared<ShippedFirmwareVersions>()](const QString& firmwareFileName) {
        return versions->version(firmwareFileName);
    };
}

std::unique_ptr<FirmwareUpdate> FirmwareUpdater::latestFirmwareUpdate() const
{
    return FirmwareUpdate::loadShipped(m_light.firmwareFileName(), m_light.firmwareUpdateChunkSize());
}

bool FirmwareUpdater::requestPrepareFirmwareUpdate(std::unique_ptr<FirmwareUpdate> firmwareUpdate)
{
    if (!firmwareUpdate) {
        return false;
    }
    const QByteArray body = JsonCoding::dump(Json{{"size", firmwareUpdate->size()}});
    const std::shared_ptr<DeviceRequest> request =
        m_light.createRequest(RequestMethod::put, RequestUrl::firmwareUpdatePrepare, body);
    if (!request) {
        LD_LOG(Error, Network, QStringLiteral("could not create request"));
        return false;
    }
    // An update still waiting for the light's return gives way to the new one.
    abandonUpdate();
    m_firmwareUploadRetries = 0;
    m_sentBuildNumber = firmwareUpdate->buildNumber();
    setFirmwareUpdate(std::move(firmwareUpdate));
    holdPinger();
    send(request, &FirmwareUpdater::prepareReplied);
    return true;
}

void FirmwareUpdater::prepareReplied(FirmwareUpdateDelegate& delegate, const std::optional<HttpResponse>& response,
                                     const std::optional<TransportError>& error)
{
    if (error) {
        fail(error);
        return;
    }
    if (hasStatus(response, {200})) {
        LD_LOG(Info, Network, QStringLiteral("did send firmware prepare request to device %1").arg(shortName()));
        delegate.firmwareUpdatePrepared();
        return;
    }
    const int status = response ? response->statusCode : noResponseStatus;
    LD_LOG(Error, Network,
           QStringLiteral("error '%1' (%2) while sending firmware prepare request to device %3")
               .arg(HttpResponse::localizedString(status))
               .arg(status)
               .arg(shortName()));
    // A refused prepare ends the update like any other failure, so the light is polled again.
    fail(std::nullopt);
}

void FirmwareUpdater::requestUploadFirmwareData(const Requests& requests, int requestNumber)
{
    if (requestNumber < 0 || requestNumber >= requests.size()) {
        LD_LOG(
            Error, Network,
            QStringLiteral("wrong number for request %1 (only %2 available)").arg(requestNumber).arg(requests.size()));
        return;
    }
    send(requests[requestNumber], [requests, requestNumber](FirmwareUpdater& updater, FirmwareUpdateDelegate& delegate,
                                                            const std::optional<HttpResponse>& response,
                                                            const std::optional<TransportError>& error) {
        updater.dataReplied(delegate, requests, requestNumber, response, error);
    });
}

void FirmwareUpdater::dataReplied(FirmwareUpdateDelegate& delegate, const Requests& requests, int requestNumber,
                                  const std::optional<HttpResponse>& response,
                                  const std::optional<TransportError>& error)
{
    if (error || !hasStatus(response, {200, 202})) {
        retryUploadFirmwareData(requests, requestNumber, error);
        return;
    }
    const auto threeDigits = [](qsizetype number) { return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')); };
    LD_LOG(Info, Network,
           QStringLiteral("did send firmware data request %1 of %2 to device %3")
               .arg(threeDigits(requestNumber), threeDigits(requests.size()), shortName()));
    if (requestNumber + 1 == requests.size()) {
        delegate.firmwareDataUploaded();
    } else if (delegate.firmwareDataRequestSent()) {
        requestUploadFirmwareData(requests, requestNumber + 1);
    } else {
        // The delegate called the upload off: nothing more will be sent, so the light is given back to polling.
        endUpdate();
    }
}

void FirmwareUpdater::retryUploadFirmwareData(const Requests& requests, int requestNumber,
                                              const std::optional<TransportError>& error)
{
    LD_LOG(Error, Network,
           QStringLiteral("got http error while sending firmware data request %1 to device %2")
               .arg(requestNumber)
               .arg(shortName()));
    if (m_firmwareUploadRetries >= m_light.firmwareUploadRetryCount()) {
        fail(error);
        return;
    }
    ++m_firmwareUploadRetries;
    LD_LOG(Error, General,
           QStringLiteral("will retry to upload the firmware request %1 for the %2 time")
               .arg(requestNumber)
               .arg(m_firmwareUploadRetries));
    // The pause gives the light time to recover without holding up the main thread, where every other light,
    // the interface and the timers run.
    m_light.clock().singleShot(retryPause, this, [this, requests, requestNumber, update = m_updateNumber] {
        if (update == m_updateNumber) {
            requestUploadFirmwareData(requests, requestNumber);
        }
    });
}

void FirmwareUpdater::requestExecuteFirmwareUpdate()
{
    const std::shared_ptr<DeviceRequest> request =
        m_light.createRequest(RequestMethod::post, RequestUrl::firmwareUpdateExecute);
    if (!request) {
        // Without the request the light never restarts; waiting for it would hold the light out of polling for good.
        fail(std::nullopt);
        return;
    }
    if (m_rebootObservation == 0) {
        m_rebootObservation = m_light.manager().services().notificationCenter.addObserver(
            DeviceNotifications::deviceDidFinishInitialization, nullptr, this,
            [this](const NotificationCenter::Notification& notification) { deviceDidReboot(notification); });
    }
    // The image is all sent: the light may be polled again until it restarts.
    setFirmwareUpdate(nullptr);
    // From here on the light may restart, and leave the bus, before its reply arrives (or instead of it, when the
    // transport goes with the light): it is awaited from the moment the request goes out, so that the manager keeps
    // the light object, and the restart time-out runs, whatever comes first.
    m_light.setAwaitingRestart(true);
    m_timeoutTimer->start(restartTimeout);
    send(request, &FirmwareUpdater::executeReplied);
}

void FirmwareUpdater::cancelFirmwareUpdate()
{
    endUpdate();
}

void FirmwareUpdater::executeReplied(FirmwareUpdateDelegate& delegate, const std::optional<HttpResponse>& response,
                                     const std::optional<TransportError>& error)
{
    delegate.firmwareUpdateDidExecute();
    if (error) {
        fail(error);
        return;
    }
    if (!hasStatus(response, {200})) {
        LD_LOG(Error, Network,
               QStringLiteral("got http error while sending firmware execute request to device %1").arg(shortName()));
        fail(std::nullopt);
        return;
    }
    LD_LOG(Info, Network, QStringLiteral("did send firmware execute request to device %1").arg(shortName()));
    m_light.clock().singleShot(pingerRestartDelay, this, [this, update = m_updateNumber] {
        if (update == m_updateNumber) {
            releasePinger();
        }
    });
}

void FirmwareUpdater::deviceDidReboot(const NotificationCenter::Notification& notification)
{
    LightDevice* returned = qobject_cast<LightDevice*>(notification.object.data());
    if (!returned) {
        return;
    }
    LD_LOG(Debug, General, QStringLiteral("%1 did reboot").arg(shortName()));
    FirmwareUpdateDelegate* delegate = firmwareDelegate();
    if (!delegate) {
        return;
    }
    const AccessoryInfo* theirs = returned->currentAccessoryInfo();
    const AccessoryInfo* ours = m_light.currentAccessoryInfo();
    if (!theirs || !ours || theirs->serialNumber() != ours->serialNumber() ||
        theirs->hardwareBoardType() != ours->hardwareBoardType()) {
        return;
    }
    m_light.manager().services().notificationCenter.removeObserver(m_rebootObservation);
    m_rebootObservation = 0;
    // Judged against the image that was sent, which need not be the one that ships for the class (the user may
    // have picked another). Another build means the light did not take the image: the timeout reports it.
    if (!m_sentBuildNumber || theirs->firmwareBuildNumber() != *m_sentBuildNumber) {
        return;
    }
    endUpdate();
    delegate->firmwareUpdateSucceeded(*returned);
}

void FirmwareUpdater::timedOut()
{
    LD_LOG(Error, Network, QStringLiteral("firmware update to device %1 timed out").arg(shortName()));
    fail(std::nullopt);
}

void FirmwareUpdater::send(const std::shared_ptr<DeviceRequest>& request, ReplyHandler handler)
{
    m_light.deviceConnection()->sendRequest(
        request, [self = QPointer<FirmwareUpdater>(this), update = m_updateNumber, handler = std::move(handler)](
                     const std::optional<QByteArray>&, const std::optional<HttpResponse>& response,
                     const std::optional<TransportError>& error) {
            if (!self || self->m_updateNumber != update) {
                return;
            }
            // Nobody follows the update any more: it goes no further.
            if (FirmwareUpdateDelegate* delegate = self->firmwareDelegate()) {
                handler(*self, *delegate, response, error);
            } else {
                self->endUpdate();
            }
        });
}

void FirmwareUpdater::fail(const std::optional<TransportError>& error)
{
    endUpdate();
    if (FirmwareUpdateDelegate* delegate = firmwareDelegate()) {
        delegate->firmwareUpdateFailed(error);
    }
}

void FirmwareUpdater::endUpdate()
{
    abandonUpdate();
    // Also after a failure: a pinger left stopped would keep the light reachable for good, whatever became of it.
    releasePinger();
}

void FirmwareUpdater::abandonUpdate()
{
    // Replies and resends still under way for this update find it gone.
    ++m_updateNumber;
    m_timeoutTimer->stop();
    if (m_rebootObservation != 0) {
        m_light.manager().services().notificationCenter.removeObserver(m_rebootObservation);
        m_rebootObservation = 0;
    }
    m_sentBuildNumber.reset();
    setFirmwareUpdate(nullptr);
    m_light.setAwaitingRestart(false);
}

void FirmwareUpdater::holdPinger()
{
    if (DevicePinger* pinger = m_light.pinger()) {
        pinger->stop();
        m_holdsPinger = true;
    }
}

void FirmwareUpdater::releasePinger()
{
    if (!std::exchange(m_holdsPinger, false)) {
        return;
    }
    if (DevicePinger* pinger = m_light.pinger()) {
        pinger->start();
    }
}

void FirmwareUpdater::setFirmwareUpdate(std::unique_ptr<FirmwareUpdate> firmwareUpdate)
{
    if (!firmwareUpdate && !m_firmwareUpdate) {
        return;
    }
    m_firmwareUpdate = std::move(firmwareUpdate);
    m_light.setSendingFirmware(m_firmwareUpdate != nullptr);
    emit firmwareUpdateChanged();
}

QString FirmwareUpdater::shortName() const
{
    // As the user calls the light now: a light renamed before its update is named so in the update's lines.
    return m_light.name();
}
