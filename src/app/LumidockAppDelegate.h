#pragma once

#include "foundation/config/Preferences.h"
#include "platform/NotificationCenter.h"
#include "telemetry/usage/DeviceBaseInfo.h"

#include <QLatin1String>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class LightDevice;
class LightValues;
class SceneScriptLibrary;
class Timer;
class TrackingManager;

// The application delegate's tracking glue (the delegate owns one): it owns the tracking manager, starts error tracking
// and analytics at launch unless the user switched them off (and follows the user's switches afterwards), stops them
// before the program ends, and turns the notifications of the lights and the interface into usage events.
//
// Switching a light or a light being found is tracked at once. Changes of brightness, colour temperature and
// favourite colour or scene come in bursts (a slider being dragged), so each kind of change of one light from one
// origin is tracked once, 2 seconds after the last change of the burst, with the values the light has then. The
// observers of the usage notifications exist while analytics is switched on; what arrives meanwhile without an
// analytics client is dropped.
//
// Main thread only.
class LumidockAppDelegate final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LumidockAppDelegate)

public:
    // The user-info key of a change's origin; without it the change came from the application's own controls.
    static constexpr QLatin1String originKey{"origin"};

    static constexpr std::chrono::milliseconds throttleInterval{2000};

    // The application's identifier: the subsystem of every journal entry.
    static QString identifier();

    // What tracking needs of the program; each outlives the glue.
    struct TrackingSetup {
        Clock& clock;
        NotificationCenter& notificationCenter;
        Preferences preferences;
        std::function<std::unique_ptr<TrackingManager>()> makeTrackingManager;
        // Whether the device manager shows any light; empty: there is none.
        std::function<bool()> hasVisibleDevices = {};
        // The loaded scene scripts, which count a script scene's colours; empty, or null before the services start.
        std::function<SceneScriptLibrary*()> sceneScriptLibrary = {};
    };

    // A sender of a throttled event: the light and the origin of its change.
    using Sender = void (LumidockAppDelegate::*)(LightDevice& device, const QString& origin);

    explicit LumidockAppDelegate(QObject* parent = nullptr);
    ~LumidockAppDelegate() override;

    // Null until startTracking(), then the same manager for the life of the delegate.
    TrackingManager* trackingManager() const { return m_trackingManager.get(); }

    // Once, at launch: makes the tracking manager, starts error tracking unless "sentryTrackingDisabled" and
    // analytics with its observers unless "velbrinTrackingDisabled", follows both switches from then on, and
    // observes "deviceDidDisconnect" for good. A second call changes nothing.
    void startTracking(TrackingSetup setup);
    void startSentryTracking();
    void startVelbrinTracking();
    // Stops the crash-report tracker; the crash-report client keeps capturing crashes and hangs.
    void stopSentryTracking();
    // The user switched analytics off: the client sends nothing more and drops what waits for sending, also what an
    // earlier run left.
    void stopVelbrinTracking();
    // Before the program ends: no more usage events, analytics stopped (its client ends the session and delivers what
    // it can within its bound; the rest stays stored), then error tracking stopped; then `done` runs.
    void stopTrackingForApplicationShouldTerminate(std::function<void()> done = {});

    // The eight usage notifications; observing twice changes nothing.
    void observeTrackingNotifications();
    void unobserveTrackingNotifications();
    bool isObservingTrackingNotifications() const { return !m_trackingObservers.empty(); }

    // The user's switches, stored inverted as "sentryTrackingDisabled" and "velbrinTrackingDisabled".
    bool sentryTrackingEnabled() const;
    void setSentryTrackingEnabled(bool enabled) const;
    bool velbrinTrackingEnabled() const;
    void setVelbrinTrackingEnabled(bool enabled) const;

    // The observer of the usage notifications and of "deviceDidDisconnect".
    void deviceNotification(const NotificationCenter::Notification& notification);
    void deviceNotification(const QString& name, const QVariantMap& userInfo, LightDevice& device);

    // Schedules the sender for the light and origin 2 seconds from now, replacing one scheduled for the same three.
    void sendEventSelectorThrottled(Sender sender, LightDevice& device, const QString& origin);

    // Track the light's current values; nothing without a tracking manager, without the light's identity or
    // without current values (the scene event also without a scene).
    void sendBrightnessDidChange(LightDevice& device, const QString& origin);
    void sendColorTemperatureDidChange(LightDevice& device, const QString& origin);
    void sendFavoriteColorDidChange(LightDevice& device, const QString& origin);
    void sendFavoriteSceneDidChange(LightDevice& device, const QString& origin);

    // With version, logs the start-up line with the application's identifier and version; with network, reports the
    // state of the network once in the log (NetworkStatusReport), unless a report is already under way.
    static void logStatusInfo(bool version, bool network);

private:
    struct ThrottledRequest {
        QPointer<LightDevice> device;
        QString origin;
        Sender sender;
        std::unique_ptr<Timer> timer;
    };

    // What an event about the light's values is made of: nothing without a tracking manager, without the light's
    // identity or without current values.
    struct EventSource {
        DeviceBaseInfo baseInfo;
        const LightValues& values;
    };

    std::optional<EventSource> eventSource(LightDevice& device) const;
    void delayedPerform(ThrottledRequest& request);
    void applyErrorTrackingSetting();
    void applyAnalyticsSetting();
    bool hasVisibleDevices() const;
    SceneScriptLibrary* sceneScriptLibrary() const;

    std::unique_ptr<TrackingManager> m_trackingManager;
    Clock* m_clock = nullptr;
    NotificationCenter* m_notificationCenter = nullptr;
    std::optional<Preferences> m_preferences;
    std::function<bool()> m_hasVisibleDevices;
    std::function<SceneScriptLibrary*()> m_sceneScriptLibrary;
    std::vector<int> m_trackingObservers;
    int m_disconnectObserver = 0;
    std::vector<std::unique_ptr<ThrottledRequest>> m_throttled;
};
