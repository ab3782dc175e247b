/*
 * Brings a light from unreachable to initialised by polling its documents one after another. A
 * change to reachable starts the chain; each poll's reply either schedules a new attempt, stamps
 * the poll time and starts the next step, or, once the steps run out, leads to the completion
 * handler. New attempts and polls go through the light, so control passes back and forth between
 * it and this object. The identify request stands apart from the chain.
 */
#include "devices/light/LightInitialization.h"

#include "devices/light/DeviceManagement.h"
#include "devices/light/DeviceNotifications.h"
#include "devices/light/DeviceServices.h"
#include "devices/light/LightDevice.h"
#include "devices/light/ReplyHelpers.h"
#include "foundation/logging/Logger.h"
#include "foundation/requests/RequestSendable.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "securechannel/websocket/WebSocketDeviceConnection.h"

#include <QPointer>

#include <array>
#include <chrono>

namespace {

// Five attempts have four pauses between them, so the pauses add up to 16 seconds at most.
constexpr auto initializationRetryDelay = std::chrono::seconds(4);
// The last retry number that still schedules another attempt is one below it: five attempts in all.
constexpr int lastRetryNumber = 4;

} // namespace

LightInitialization::LightInitialization(LightDevice& light, DocumentExchange& documents)
    : m_light(light), m_documents(documents)
{
}

void LightInitialization::setReachable(bool reachable)
{
    if (reachable == m_reachable) {
        return;
    }
    m_reachable = reachable;
    emit m_light.reachableChanged();
    // This has to come before forgetReportedInitialized() below, which would otherwise clear the
    // condition: the manager hears only about lights already reported as initialised.
    if (m_documents.reportedInitialized()) {
        m_light.manager().deviceReachabilityDidChange(&m_light, m_reachable);
    }
    // The member is read, not the parameter, since a slot connected to reachableChanged may have
    // changed the state again before the emit returned.
    if (m_reachable) {
        setInitializing(true);
        // Requests that were outstanding when the light went away must not block it now.
        m_documents.clearInFlight();
        QPointer<LightDevice> light(&m_light);
        m_light.initializeDevice(0, [light] {
            if (light) {
                light->postDeviceDidFinishInitialization();
            }
        });
        // Starting the chain can call back into this method and make the light unreachable. In
        // that case control falls through, so that requests the chain has just started are
        // cancelled too.
        if (m_reachable) {
            return;
        }
    }
    m_light.cancelHttpRequests();
    m_documents.forgetReportedInitialized();
}

// The flag starts out true, so the first time the light becomes reachable no signal is emitted;
// later rounds emit on both edges.
void LightInitialization::setInitializing(bool initializing)
{
    if (initializing == m_initializing) {
        return;
    }
    m_initializing = initializing;
    emit m_light.initializingChanged();
}

void LightInitialization::initialize(int retry, std::function<void()> completionHandler)
{
    // The first request makes the channel when there is none.
    if (m_light.supportsWebSockets() && m_light.webSocketConnection()) {
        m_light.webSocketConnection()->connect();
    }
    runStep(0, retry, std::move(completionHandler));
}

// Each step is started from the reply to the one before, so only one poll of an attempt is
// outstanding at a time.
void LightInitialization::runStep(int step, int retry, std::function<void()> completionHandler)
{
    // The chain's steps in order, each with the poll time it stamps once its result is known.
    struct Step {
        void (LightDevice::*poll)(LightDevice::PollCompletion);
        void (*stampPollTime)(DocumentExchange& documents, Clock::TimePoint now);
    };
    // The table is static and shared by all lights, which is why the stamp functions get the
    // documents as an argument and capture nothing.
    static const std::array<Step, 4> steps{{
        {&LightDevice::requestGetAccessoryInfo,
         [](DocumentExchange& documents, Clock::TimePoint now) { documents.accessoryInfo().setLastPollTime(now); }},
        {&LightDevice::requestGetLightSettings,
         [](DocumentExchange& documents, Clock::TimePoint now) { documents.lightSettings().setLastPollTime(now); }},
        {&LightDevice::requestGetLightValues,
         [](DocumentExchange& documents, Clock::TimePoint now) { documents.lightValues().setLastPollTime(now); }},
        {&LightDevice::requestGetBatteryInfo,
         [](DocumentExchange& documents, Clock::TimePoint now) { documents.batteryInfo().setLastPollTime(now); }},
    }};
    // The battery poll stands last so that a smaller count is enough to skip it: without a
    // battery, step 3 meets 3 >= 3 and completes the chain.
    const int stepCount = m_light.hasBattery() ? 4 : 3;
    if (step >= stepCount) {
        ReplyHelpers::complete(completionHandler);
        return;
    }
    QPointer<LightDevice> light(&m_light);
    const Step& current = steps.at(static_cast<std::size_t>(step));
    // This object is a part of the light: while the light lives, so does it.
    (m_light.*current.poll)([this, light, step, retry, stamp = current.stampPollTime, completionHandler](bool success) {
        // The light is tested first, because this object and its members are gone once the light
        // is. A scheduled attempt begins again at step 0 and carries the completion handler, so
        // this one must stop without calling it.
        if (!light || light->retryDeviceInitialization(success, retry, completionHandler)) {
            return;
        }
        // Reached after a failure as well when no attempts are left: the poll time is stamped and
        // the chain moves on, so one unanswered document does not keep the others from being
        // fetched.
        stamp(m_documents, light->clock().now());
        runStep(step + 1, retry, completionHandler);
    });
}

bool LightInitialization::retry(bool success, int retry, std::function<void()> completionHandler)
{
    // A failure at retry 3 still schedules retry 4; a failure at retry 4 returns false, and the
    // caller goes on as if the step had succeeded.
    if (success || retry >= lastRetryNumber) {
        return false;
    }
    LD_LOG(Debug, General,
           QStringLiteral("initialize device %1: rerty %2").arg(m_light.name(), QString::number(retry)));
    LightDevice* light = &m_light;
    light->clock().singleShot(initializationRetryDelay, light,
                              [light, retry, completionHandler = std::move(completionHandler)] {
                                  light->initializeDevice(retry + 1, completionHandler);
                              });
    return true;
}

// The notification goes out before the flag falls, so an observer called during the post still
// finds initializing() true.
void LightInitialization::postDeviceDidFinishInitialization()
{
    m_light.manager().services().notificationCenter.post(DeviceNotifications::deviceDidFinishInitialization, &m_light);
    setInitializing(false);
}

void LightInitialization::identify()
{
    LD_LOG(Debug, General, QStringLiteral("identify %1").arg(m_light.name()));
    const std::shared_ptr<DeviceRequest> request = m_light.createRequest(RequestMethod::post, RequestUrl::identify);
    if (!request) {
        return;
    }
    // The reply may arrive after the light is gone, and this object with it, so the guard is
    // tested before the member call.
    QPointer<LightDevice> light(&m_light);
    m_light.deviceConnection()->sendRequest(request, [this, light](const std::optional<QByteArray>&,
                                                                   const std::optional<HttpResponse>& response,
                                                                   const std::optional<TransportError>&) {
        if (light) {
            requestIdentify(response);
        }
    });
}

// A failed identify is only logged; it is not repeated and does not touch the initialisation
// state.
void LightInitialization::requestIdentify(const std::optional<HttpResponse>& response)
{
    if (!ReplyHelpers::hasStatus(response, 200)) {
        LD_LOG(Error, Network,
               QStringLiteral("got http error while sending identify request to device %1").arg(m_light.name()));
    }
}
