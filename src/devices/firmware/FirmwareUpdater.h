#pragma once

#include "devices/firmware/FirmwareUpdate.h"
#include "devices/firmware/FirmwareUpdateDelegate.h"
#include "devices/light/DeviceServices.h"
#include "foundation/requests/DeviceRequest.h"
#include "foundation/requests/HttpResponse.h"
#include "foundation/requests/TransportError.h"
#include "platform/NotificationCenter.h"
#include "platform/Timer.h"
#include "platform/WeakDelegate.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class LightDevice;

// The firmware update of one light, driven by its delegate (the firmware sheet) through four steps on whatever
// connection the light uses: prepare (the image size), data (the pieces with their offsets, each resent after a
// pause while the retry budget lasts), execute, and the wait for the light's return from its restart.
//
// States: idle; preparing and uploading (firmwareUpdate() set: the light is neither polled nor uploaded to);
// executing (the image is no longer held, polling may resume); waiting for the restart (a light that finishes its
// initialisation with the serial number and board type of this one and the build of the image that was sent ends
// the update successfully, within 120 s or the update fails). The light's pinger is stopped from the prepare
// request on, so the light's restart is not taken for the light going away, and started again 4 s after the light
// accepted the execute request, so that it notices the light go and come back.
//
// Every end of an update, failed or successful, leaves the light as it was before: no update held, the light back
// in the update cycle, its pinger running, no timer and no observation left behind. The retry budget is the light
// class's per update; each update starts with a full one.
//
// Main thread only. Every reply handler holds the updater (and so its light) weakly; all waits run on the light's
// clock.
class FirmwareUpdater final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirmwareUpdater)

public:
    static constexpr std::chrono::milliseconds retryPause{200};
    static constexpr std::chrono::milliseconds restartTimeout{120000};
    static constexpr std::chrono::milliseconds pingerRestartDelay{4000};

    using Requests = QList<std::shared_ptr<DeviceRequest>>;

    ~FirmwareUpdater() override;

    // The light's updater, made on first use; it lives as long as the light.
    static FirmwareUpdater& forLight(LightDevice& light);
    // Reads the version of the image that ships for a class, for the program's device services: each image file is
    // read once while it stays the same (see ShippedFirmwareVersions).
    static DeviceServices::FirmwareVersionReader shippedVersionReader();

    // The update while it is being prepared and uploaded; null otherwise.
    FirmwareUpdate* firmwareUpdate() const { return m_firmwareUpdate.get(); }
    // Held weakly when the delegate is a QObject.
    FirmwareUpdateDelegate* firmwareDelegate() const { return m_delegate.get(); }
    void setFirmwareDelegate(FirmwareUpdateDelegate* delegate) { m_delegate.set(delegate); }
    // Resends used so far in the current upload, over all its data requests.
    int firmwareUploadRetries() const { return m_firmwareUploadRetries; }

    // The image shipped for the light's class, in the light's piece size; loaded afresh at each call, nothing when
    // none ships.
    std::unique_ptr<FirmwareUpdate> latestFirmwareUpdate() const;

    // Starts an update with the prepare request (an update still waiting for the light's return ends). False when
    // nothing was sent.
    bool requestPrepareFirmwareUpdate(std::unique_ptr<FirmwareUpdate> firmwareUpdate);
    // Sends data request number requestNumber (from 0) of the list built from firmwareUpdate().
    void requestUploadFirmwareData(const Requests& requests, int requestNumber);
    // Asks the light to install the image, then waits for its return.
    void requestExecuteFirmwareUpdate();
    // Ends the update without telling the delegate: for a delegate that cannot go on with it (it has nothing to
    // send), which would otherwise leave the light held out of the update cycle with nothing under way.
    void cancelFirmwareUpdate();

signals:
    void firmwareUpdateChanged();

private:
    explicit FirmwareUpdater(LightDevice& light);

    void prepareReplied(FirmwareUpdateDelegate& delegate, const std::optional<HttpResponse>& response,
                        const std::optional<TransportError>& error);
    void dataReplied(FirmwareUpdateDelegate& delegate, const Requests& requests, int requestNumber,
                     const std::optional<HttpResponse>& response, const std::optional<TransportError>& error);
    void retryUploadFirmwareData(const Requests& requests, int requestNumber,
                                 const std::optional<TransportError>& error);
    void executeReplied(FirmwareUpdateDelegate& delegate, const std::optional<HttpResponse>& response,
                        const std::optional<TransportError>& error);
    void deviceDidReboot(const NotificationCenter::Notification& notification);
    void timedOut();

    // Sends the request on the light's connection; the handler runs with the reply and the delegate while this
    // updater exists and the update that sent it is still the current one. A reply that finds no delegate ends
    // the update.
    using ReplyHandler =
        std::function<void(FirmwareUpdater& updater, FirmwareUpdateDelegate& delegate,
                           const std::optional<HttpResponse>& response, const std::optional<TransportError>& error)>;
    void send(const std::shared_ptr<DeviceRequest>& request, ReplyHandler handler);
    // Ends the update, then reports the failure to the delegate, if any.
    void fail(const std::optional<TransportError>& error);
    // Leaves the light as it was before the update.
    void endUpdate();
    // Forgets the update: no update held, no timer, no observation. The pinger is left as it is.
    void abandonUpdate();
    // Stops the light's pinger for the update, and starts it again.
    void holdPinger();
    void releasePinger();
    void setFirmwareUpdate(std::unique_ptr<FirmwareUpdate> firmwareUpdate);
    QString shortName() const;

    LightDevice& m_light;
    std::unique_ptr<FirmwareUpdate> m_firmwareUpdate;
    WeakDelegate<FirmwareUpdateDelegate> m_delegate;
    int m_firmwareUploadRetries = 0;
    // The build of the image on its way; the light must come back with it.
    std::optional<int> m_sentBuildNumber;
    // Counts the updates, so that a reply or a resend meant for an update that has ended since does nothing.
    quint64 m_updateNumber = 0;
    // The light's pinger was stopped for an update and not started again yet.
    bool m_holdsPinger = false;
    int m_rebootObservation = 0;
    const std::unique_ptr<Timer> m_timeoutTimer;
};
