#pragma once

#include "app/updates/UpdateManager.h"
#include "remote/LumidockJsonRpc.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class DeviceManager;
class DeviceManagerDelegate;
class LogindClient;
class Timer;

// The services that run in the background while the user's session is in front: the device manager's discovery,
// polling and timers, the local control server that other programs use (a client of the manager; when none of
// its ports is free the other services run without it, but count as not running, so that the switch shows it and its
// next use tries the server again) and the update manager (a client of the manager too). They start at launch, stop
// before the machine sleeps and while the session is switched away, and start again on wake and when the session comes
// back. Each service has its one place in startAllServices() and, in reverse, in stopAllServices().
//
// logind's sleep and shutdown wait for the delay inhibitor that is held while the services run. Before sleep, with
// "turnAllDevicesOffOnSleepOrPowerOff" set, the lit lights are switched off and the services stop (which lets the
// inhibitor go) only once every light has confirmed it or the bound has passed: stopping at once would close the
// connections under the requests in flight and leave lights on. Before power-off the lights are switched off the same
// way and then only the inhibitor goes; the services keep running. A log-out switches them off without waiting for
// anything, since logind offers no lock on it.
//
// Main thread only.
class BackgroundServices final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackgroundServices)

public:
    // How long the machine waits for the lights' confirmation of a switch-off before it may sleep or power off.
    static constexpr std::chrono::milliseconds switchOffBound{4000};

    // Everything given outlives the services; the delegate answers the device manager while they run. Follows the
    // logind client's sleep, shutdown and session events from now on. The control server listens on the first free
    // port of `remoteControlPorts` while the services run, and reports the colours of script scenes from the source.
    BackgroundServices(DeviceManager& manager, DeviceManagerDelegate& delegate, LogindClient& logind, Clock& clock,
                       LumidockJsonRpc::Ports remoteControlPorts, RemoteRecords::SceneColors sceneColors = {},
                       QObject* parent = nullptr);
    ~BackgroundServices() override;

    // Makes the update manager at each start of the services; none: the services run without one.
    using UpdateManagerFactory = std::function<std::unique_ptr<UpdateManager>()>;
    void setUpdateManagerFactory(UpdateManagerFactory factory) { m_makeUpdateManager = std::move(factory); }
    // The update manager while the services run.
    UpdateManager* updateManager() const { return m_updateManager.get(); }

    void startAllServices();
    void stopAllServices();
    // The device manager, the control server and (where there is a factory) the update manager all run.
    bool servicesRunning() const;
    // Stops running services, starts stopped ones (a missing control server is tried again).
    void toggleDeviceManagerEnabled();

    void userSessionDidBecomeActive();
    void userSessionDidResignActive();
    void didWake();
    // Switches the lights off, then stops the services.
    void willSleep();
    // Switches the lights off, then lets the inhibitor go; the services keep running.
    void willPowerOff();

    // Whether a switch-off is waiting for the lights' confirmation.
    bool isSwitchingOff() const { return static_cast<bool>(m_afterSwitchOff); }

private:
    // With the user default set, switches every lit light off and runs `then` once all have confirmed it or the
    // bound has passed; without it runs `then` at once. A switch-off that is still waiting finishes first.
    void turnAllDevicesOff(const QString& reason, std::function<void()> then);
    void finishSwitchOff();
    void cancelSwitchOff();
    void sessionActiveChanged(bool active);
    void prepareForShutdown(bool start);

    DeviceManager& m_manager;
    DeviceManagerDelegate& m_delegate;
    LogindClient& m_logind;
    Clock& m_clock;
    const LumidockJsonRpc::Ports m_remoteControlPorts;
    const RemoteRecords::SceneColors m_sceneColors;
    // Made when the services start, released (telling its sessions that the application closes) when they stop.
    std::unique_ptr<LumidockJsonRpc> m_jsonRpcManager;
    UpdateManagerFactory m_makeUpdateManager;
    // Made when the services start and released when they stop, so that nothing of a stopped run is announced.
    std::unique_ptr<UpdateManager> m_updateManager;
    const std::unique_ptr<Timer> m_switchOffBound;
    std::function<void()> m_afterSwitchOff;
    // Tells a late confirmation from the one of the switch-off now waiting.
    quint64 m_switchOffGeneration = 0;
    std::optional<bool> m_sessionActive;
};
