/*
 * Connects notification handling, the user's switches and shutdown to one tracking manager.
 * startTracking() has to come first, because it stores the clock, notification centre and
 * preferences that the other methods check for. A notification enters through the one-argument
 * deviceNotification(), which looks for the light behind it and passes it to the overload that
 * chooses by name. Connecting and switching go straight to the manager, a disconnect may lead to a
 * network report, and changes of values wait in m_throttled. When a waiting request's timer fires,
 * delayedPerform() calls the stored send method, which reads the light through eventSource().
 */
#include "app/LumidockAppDelegate.h"

#include "app/LightValuesTracking.h"
#include "app/NetworkStatusReport.h"
#include "app/TrackingManager.h"
#include "desktop/SingleInstance.h"
#include "devices/light/DeviceNotifications.h"
#include "devices/light/LightDevice.h"
#include "foundation/config/BundleVersion.h"
#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "telemetry/crash/SentryTracker.h"
#include "telemetry/usage/LightTracking.h"
#include "telemetry/usage/LightsSettingsChangedEvents.h"
#include "ui/kit/InterfaceNotifications.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace {

const QString defaultOrigin = QStringLiteral("ui");

// In the order they are observed.
const std::array<QLatin1String, 8> trackedNotifications = {
    DeviceNotifications::deviceDidConnect,          DeviceNotifications::lightsDidSwitch,
    InterfaceNotifications::brightnessDidChange,    InterfaceNotifications::willShowPreferences,
    InterfaceNotifications::willOpenDeviceSettings, InterfaceNotifications::colorTemperatureDidChange,
    InterfaceNotifications::favoriteColorDidChange, InterfaceNotifications::favoriteSceneDidChange,
};

} // namespace

LumidockAppDelegate::LumidockAppDelegate(QObject* parent) : QObject(parent) {}

LumidockAppDelegate::~LumidockAppDelegate()
{
    // The observers go first, so that no notification reaches a half-destroyed object.
    unobserveTrackingNotifications();
    // Zero means that startTracking() never registered this observer; a positive token also
    // implies that m_notificationCenter is set.
    if (m_disconnectObserver > 0) {
        m_notificationCenter->removeObserver(m_disconnectObserver);
    }
    // Requests still waiting are dropped, not sent: their timers go with them, before the manager
    // that their senders would use.
    m_throttled.clear();
    m_trackingManager.reset();
}

QString LumidockAppDelegate::identifier()
{
    return SingleInstance::applicationIdentifier();
}

void LumidockAppDelegate::startTracking(TrackingSetup setup)
{
    // An existing manager is the mark of an earlier start. Going on would register the preference
    // and disconnect observers a second time.
    if (m_trackingManager) {
        return;
    }
    // The collaborators are stored before the manager is made and any observer is registered,
    // since the callbacks below read these members.
    m_clock = &setup.clock;
    m_notificationCenter = &setup.notificationCenter;
    m_preferences = setup.preferences;
    m_hasVisibleDevices = std::move(setup.hasVisibleDevices);
    m_sceneScriptLibrary = std::move(setup.sceneScriptLibrary);
    m_trackingManager = setup.makeTrackingManager();
    m_preferences->observe(DefaultsKey::sentryTrackingDisabled, this, [this] { applyErrorTrackingSetting(); });
    m_preferences->observe(DefaultsKey::velbrinTrackingDisabled, this, [this] { applyAnalyticsSetting(); });
    applyErrorTrackingSetting();
    // Unlike applyAnalyticsSetting(), the launch does nothing when analytics is off:
    // stopVelbrinTracking() runs only on a later change of the setting.
    if (velbrinTrackingEnabled()) {
        startVelbrinTracking();
    }
    // Kept apart from m_trackingObservers, so that unobserveTrackingNotifications() leaves it in
    // place and a disconnect is noticed with analytics switched off too.
    m_disconnectObserver =
        m_notificationCenter->addObserver(DeviceNotifications::deviceDidDisconnect, nullptr, this,
                                          [this](const NotificationCenter::Notification& n) { deviceNotification(n); });
}

void LumidockAppDelegate::applyErrorTrackingSetting()
{
    // Switched off, nothing of error reporting stays: the user's switch also ends crash and hang capture.
    if (sentryTrackingEnabled()) {
        startSentryTracking();
    } else if (m_trackingManager) {
        m_trackingManager->switchOffErrorTracking();
    }
}

void LumidockAppDelegate::applyAnalyticsSetting()
{
    if (velbrinTrackingEnabled()) {
        startVelbrinTracking();
    } else {
        stopVelbrinTracking();
    }
}

// Does not look at the user's switch; callers in this class check sentryTrackingEnabled() first.
void LumidockAppDelegate::startSentryTracking()
{
    if (m_trackingManager) {
        m_trackingManager->startErrorTracking();
    }
}

// Does not look at the user's switch either. It may be called repeatedly as far as the observers
// go, because observeTrackingNotifications() returns when they exist.
void LumidockAppDelegate::startVelbrinTracking()
{
    if (m_trackingManager) {
        m_trackingManager->startAnalytics();
    }
    observeTrackingNotifications();
}

void LumidockAppDelegate::stopSentryTracking()
{
    if (m_trackingManager) {
        m_trackingManager->sentryTracker().stop();
    }
}

void LumidockAppDelegate::stopVelbrinTracking()
{
    if (m_trackingManager) {
        m_trackingManager->switchOffAnalytics();
    }
    unobserveTrackingNotifications();
}

void LumidockAppDelegate::stopTrackingForApplicationShouldTerminate(std::function<void()> done)
{
    // Observers are removed before the client stops, so that no new notification is turned into an
    // event during the shutdown.
    unobserveTrackingNotifications();
    // Without a manager there is nothing to wait for, so done runs before this call returns.
    if (!m_trackingManager) {
        if (done) {
            done();
        }
        return;
    }
    // Error tracking is stopped in the callback, not after this call, so that it still covers the
    // time analytics needs to finish. The callback uses this object and its manager, so both must
    // live until it has run.
    m_trackingManager->stopAnalytics([this, done = std::move(done)] {
        m_trackingManager->sentryTracker().stop();
        if (done) {
            done();
        }
    });
}

void LumidockAppDelegate::observeTrackingNotifications()
{
    // A second observation would track every event twice.
    if (isObservingTrackingNotifications() || m_notificationCenter == nullptr) {
        return;
    }
    for (const QLatin1String name : trackedNotifications) {
        m_trackingObservers.push_back(m_notificationCenter->addObserver(
            name, nullptr, this, [this](const NotificationCenter::Notification& n) { deviceNotification(n); }));
    }
}

void LumidockAppDelegate::unobserveTrackingNotifications()
{
    // Before startTracking() the list is empty, so the null notification centre is not touched.
    for (const int token : m_trackingObservers) {
        m_notificationCenter->removeObserver(token);
    }
    // An empty list is what isObservingTrackingNotifications() reads as "not observing"; without
    // this, analytics could not be observed again after being switched off.
    m_trackingObservers.clear();
}

bool LumidockAppDelegate::hasVisibleDevices() const
{
    // An empty function counts as no visible light.
    return m_hasVisibleDevices && m_hasVisibleDevices();
}

SceneScriptLibrary* LumidockAppDelegate::sceneScriptLibrary() const
{
    return m_sceneScriptLibrary ? m_sceneScriptLibrary() : nullptr;
}

bool LumidockAppDelegate::sentryTrackingEnabled() const
{
    // Before startTracking() there are no preferences, and the switch reads as off whatever is
    // stored.
    return m_preferences && !m_preferences->boolValue(DefaultsKey::sentryTrackingDisabled);
}

// Only writes the stored value, inverted: enabled = false stores true. Starting or stopping is
// left to the preference observer registered in startTracking(). Before that call the change is
// dropped.
void LumidockAppDelegate::setSentryTrackingEnabled(bool enabled) const
{
    if (m_preferences) {
        m_preferences->setValue(DefaultsKey::sentryTrackingDisabled, !enabled);
    }
}

bool LumidockAppDelegate::velbrinTrackingEnabled() const
{
    return m_preferences && !m_preferences->boolValue(DefaultsKey::velbrinTrackingDisabled);
}

void LumidockAppDelegate::setVelbrinTrackingEnabled(bool enabled) const
{
    if (m_preferences) {
        m_preferences->setValue(DefaultsKey::velbrinTrackingDisabled, !enabled);
    }
}

void LumidockAppDelegate::deviceNotification(const NotificationCenter::Notification& notification)
{
    // The cast gives null for a missing object as well as for one that is not a light. The
    // preferences window is therefore handled in the else branch; the same name arriving with a
    // light matches nothing in the overload and is ignored.
    if (auto* light = qobject_cast<LightDevice*>(notification.object.data())) {
        deviceNotification(notification.name, notification.userInfo, *light);
    } else if (notification.name == InterfaceNotifications::willShowPreferences && m_trackingManager) {
        m_trackingManager->trackScreenView(QStringLiteral("preferences"));
    }
}

void LumidockAppDelegate::deviceNotification(const QString& name, const QVariantMap& userInfo, LightDevice& device)
{
    const QVariant originValue = userInfo.value(originKey);
    // A missing origin or one that is not a string becomes "ui"; an empty string is kept as it is.
    const QString origin = originValue.typeId() == QMetaType::QString ? originValue.toString() : defaultOrigin;
    if (name == DeviceNotifications::deviceDidConnect) {
        if (!m_trackingManager) {
            return;
        }
        // No event comes back for some lights, and then nothing is tracked.
        if (std::optional<DeviceInitializedEvent> event = LightTracking::trackingDeviceInitializedEvent(device)) {
            m_trackingManager->track(std::make_shared<DeviceInitializedEvent>(std::move(*event)));
        }
    } else if (name == DeviceNotifications::deviceDidDisconnect) {
        // Asks for the network report only, without the start-up line, and only when no light is
        // visible any more. This needs no tracking manager.
        if (!hasVisibleDevices()) {
            logStatusInfo(false, true);
        }
    } else if (name == DeviceNotifications::lightsDidSwitch) {
        if (!m_trackingManager) {
            return;
        }
        if (std::optional<DeviceBaseInfo> baseInfo = LightTracking::trackingDeviceInfo(device)) {
            // Missing values are reported as switched off here, whereas eventSource() drops the
            // event in that case.
            const LightValues* values = device.currentLightValues();
            m_trackingManager->track(std::make_shared<LightsSwitchedEvent>(std::move(*baseInfo), origin,
                                                                           values != nullptr && values->lightIsOn()));
        }
    } else if (name == InterfaceNotifications::brightnessDidChange) {
        sendEventSelectorThrottled(&LumidockAppDelegate::sendBrightnessDidChange, device, origin);
    } else if (name == InterfaceNotifications::willOpenDeviceSettings) {
        if (m_trackingManager) {
            m_trackingManager->trackScreenView(QStringLiteral("accessorySettings"));
        }
    } else if (name == InterfaceNotifications::colorTemperatureDidChange) {
        sendEventSelectorThrottled(&LumidockAppDelegate::sendColorTemperatureDidChange, device, origin);
    } else if (name == InterfaceNotifications::favoriteColorDidChange) {
        sendEventSelectorThrottled(&LumidockAppDelegate::sendFavoriteColorDidChange, device, origin);
    } else if (name == InterfaceNotifications::favoriteSceneDidChange) {
        sendEventSelectorThrottled(&LumidockAppDelegate::sendFavoriteSceneDidChange, device, origin);
    }
}

// Each further change restarts the full wait. Changes at 0 s, 0.5 s and 1.2 s with the same light,
// origin and sender give one event at 3.2 s; a change from another origin in between gets its own
// request and timer.
void LumidockAppDelegate::sendEventSelectorThrottled(Sender sender, LightDevice& device, const QString& origin)
{
    // The clock is null until startTracking(), and without it no timer can be made.
    if (m_clock == nullptr) {
        return;
    }
    // A request whose light has gone is dropped here too: a new light may have taken its address.
    std::erase_if(m_throttled, [](const std::unique_ptr<ThrottledRequest>& request) { return !request->device; });
    // All three must match: comparing the sender keeps a brightness change from postponing a
    // colour temperature change of the same light.
    const auto same = std::find_if(m_throttled.begin(), m_throttled.end(), [&](const auto& request) {
        return request->device == &device && request->origin == origin && request->sender == sender;
    });
    if (same != m_throttled.end()) {
        (*same)->timer->start(throttleInterval);
        return;
    }
    auto request = std::make_unique<ThrottledRequest>(
        ThrottledRequest{&device, origin, sender, m_clock->createTimer(Timer::Mode::singleShot)});
    // The lambda needs a plain pointer because the owning one is moved into the vector below. The
    // request lives on the heap, so its address stays the same when the vector grows or other
    // requests are erased.
    ThrottledRequest* pending = request.get();
    connect(pending->timer.get(), &Timer::timeout, this, [this, pending] { delayedPerform(*pending); });
    pending->timer->start(throttleInterval);
    m_throttled.push_back(std::move(request));
}

void LumidockAppDelegate::delayedPerform(ThrottledRequest& request)
{
    // Looked up by address, which gives the position to erase and the owning pointer to take over.
    const auto found = std::find_if(m_throttled.begin(), m_throttled.end(),
                                    [&request](const auto& pending) { return pending.get() == &request; });
    if (found == m_throttled.end()) {
        return;
    }
    // Taken out before the sender runs; the timer goes once its signal has returned.
    std::unique_ptr<ThrottledRequest> done = std::move(*found);
    // The slot holds null after the move; erasing it at once keeps later searches from
    // dereferencing it.
    m_throttled.erase(found);
    done->timer.release()->deleteLater(); // not a window: a timer
    // The pointer has become null if the light was destroyed during the wait; the event is then
    // dropped.
    if (LightDevice* device = done->device) {
        (this->*done->sender)(*device, done->origin);
    }
}

// The common gate of the four send methods: a result guarantees that m_trackingManager is set, so
// they use it without another check.
std::optional<LumidockAppDelegate::EventSource> LumidockAppDelegate::eventSource(LightDevice& device) const
{
    if (!m_trackingManager) {
        return std::nullopt;
    }
    std::optional<DeviceBaseInfo> baseInfo = LightTracking::trackingDeviceInfo(device);
    const LightValues* values = device.currentLightValues();
    if (!baseInfo || values == nullptr) {
        return std::nullopt;
    }
    // The values are a reference to the light's own, not a copy, so the result is for immediate
    // use and must not be stored.
    return EventSource{std::move(*baseInfo), *values};
}

void LumidockAppDelegate::sendBrightnessDidChange(LightDevice& device, const QString& origin)
{
    // Only the base information is moved out; the values belong to the light and can still be read
    // in the same call.
    if (std::optional<EventSource> source = eventSource(device)) {
        m_trackingManager->track(std::make_shared<LightsBrightnessChangedEvent>(
            std::move(source->baseInfo), origin, LightTracking::wholePart(source->values.brightness())));
    }
}

void LumidockAppDelegate::sendColorTemperatureDidChange(LightDevice& device, const QString& origin)
{
    if (std::optional<EventSource> source = eventSource(device)) {
        // The temperature is passed on as it is, without the wholePart() that brightness, hue and
        // saturation go through.
        m_trackingManager->track(std::make_shared<LightsColorTemperatureChangedEvent>(
            std::move(source->baseInfo), origin, source->values.temperature()));
    }
}

void LumidockAppDelegate::sendFavoriteColorDidChange(LightDevice& device, const QString& origin)
{
    if (std::optional<EventSource> source = eventSource(device)) {
        const LightValues& values = source->values;
        m_trackingManager->track(std::make_shared<LightsFavoriteColorChangedEvent>(
            std::move(source->baseInfo), origin, values.lightIsOn(), LightTracking::wholePart(values.brightness()),
            LightTracking::wholePart(values.hue()), LightTracking::wholePart(values.saturation())));
    }
}

void LumidockAppDelegate::sendFavoriteSceneDidChange(LightDevice& device, const QString& origin)
{
    std::optional<EventSource> source = eventSource(device);
    // The scene's name is read below, so a light without a scene has to leave here.
    if (!source || source->values.scene() == nullptr) {
        return;
    }
    const LightValues& values = source->values;
    // The library may be null here, when no function was given or it returned null.
    m_trackingManager->track(std::make_shared<LightsFavoriteSceneChangedEvent>(
        std::move(source->baseInfo), origin, values.lightIsOn(), LightTracking::wholePart(values.brightness()),
        values.scene()->name(), LightValuesTracking::trackingNumSceneElements(values, sceneScriptLibrary())));
}

void LumidockAppDelegate::logStatusInfo(bool version, bool network)
{
    // The two flags are independent: both, one or neither may be set.
    if (version) {
        public_os_log(LogCategory::UserInterface, LogLevel::Default,
                      QStringLiteral("Starting up %1 v%2").arg(identifier(), BundleVersion::versionString()));
    }
    if (network) {
        NetworkStatusReport::request();
    }
}
