/*
 * Turns logind's sleep, shutdown and session signals into starts and stops of the device manager,
 * its two clients and the delay inhibitor. Sleep and power-off go through turnAllDevicesOff(),
 * which parks the follow-up work in m_afterSwitchOff while the lights are being switched off. The
 * manager's confirmation or the timer, whichever comes first, leads to finishSwitchOff(), which
 * runs that work once; a wake or a cancelled shutdown drops it instead. A generation counter is
 * raised at each of these turns, so a late answer finds a different number and does nothing.
 */
#include "app/BackgroundServices.h"

#include "desktop/LogindClient.h"
#include "devices/light/DeviceServices.h"
#include "devices/manager/DeviceManager.h"
#include "foundation/logging/Logger.h"
#include "platform/Clock.h"
#include "platform/Timer.h"

#include <QPointer>

#include <utility>

namespace {

const QString kTurnAllDevicesOff = QStringLiteral("turnAllDevicesOff(reason:)");

void logServicesEvent(const QString& name)
{
    public_os_log(LogCategory::UserInterface, LogLevel::Debug, name);
}

} // namespace

BackgroundServices::BackgroundServices(DeviceManager& manager, DeviceManagerDelegate& delegate, LogindClient& logind,
                                       Clock& clock, LumidockJsonRpc::Ports remoteControlPorts,
                                       RemoteRecords::SceneColors sceneColors, QObject* parent)
    : QObject(parent), m_manager(manager), m_delegate(delegate), m_logind(logind), m_clock(clock),
      m_remoteControlPorts(remoteControlPorts), m_sceneColors(std::move(sceneColors)),
      m_switchOffBound(clock.createTimer(Timer::Mode::singleShot))
{
    connect(m_switchOffBound.get(), &Timer::timeout, this, [this] {
        LD_LOG(Error, DeviceInfo,
               QStringLiteral("the lights did not all confirm the switch-off within %1 ms; going on without them")
                   .arg(switchOffBound.count()));
        finishSwitchOff();
    });
    connect(&m_logind, &LogindClient::prepareForSleep, this, [this](bool start) {
        if (start) {
            willSleep();
        } else {
            didWake();
        }
    });
    connect(&m_logind, &LogindClient::prepareForShutdown, this, &BackgroundServices::prepareForShutdown);
    connect(&m_logind, &LogindClient::sessionActiveChanged, this, &BackgroundServices::sessionActiveChanged);
    connect(&m_logind, &LogindClient::sessionClosing, this, [this] {
        logServicesEvent(QStringLiteral("willPowerOff(_:)"));
        turnAllDevicesOff(QStringLiteral("log out or power off"), {});
    });
}

// Stops nothing itself: the clients leave the manager only in stopAllServices(), which has to run
// first. Defined here because the header only declares Timer, which must be complete for the
// unique_ptr member to delete it.
BackgroundServices::~BackgroundServices() = default;

void BackgroundServices::startAllServices()
{
    logServicesEvent(QStringLiteral("startAllServices()"));
    m_manager.setDelegate(&m_delegate);
    if (!m_updateManager && m_makeUpdateManager) {
        m_updateManager = m_makeUpdateManager();
        m_manager.addClient(*m_updateManager);
    }
    m_manager.start();
    if (!m_jsonRpcManager) {
        m_jsonRpcManager = LumidockJsonRpc::create(1, m_manager, m_clock, m_remoteControlPorts, m_sceneColors);
        // Null when no server could be made; the pointer then stays empty, so the next call tries
        // again while an update manager made earlier is kept.
        if (m_jsonRpcManager) {
            m_manager.addClient(*m_jsonRpcManager);
        }
    }
    m_logind.takeInhibitor();
}

void BackgroundServices::stopAllServices()
{
    logServicesEvent(QStringLiteral("stopAllServices()"));
    m_manager.stop();
    m_manager.setDelegate(nullptr);
    if (m_jsonRpcManager) {
        // Taken off the manager before it is destroyed, since the manager was handed a reference
        // and must not be left with one to a dead object.
        m_manager.removeClient(*m_jsonRpcManager);
        m_jsonRpcManager.reset();
    }
    if (m_updateManager) {
        m_manager.removeClient(*m_updateManager);
        m_updateManager.reset();
    }
    // Last: sleep waits for it, and nothing may talk to the lights once the machine goes.
    m_logind.releaseInhibitor();
}

bool BackgroundServices::servicesRunning() const
{
    // Other programs rely on the control server while the services are on: without it they are reported off.
    return m_manager.isStarted() && m_jsonRpcManager != nullptr && (!m_makeUpdateManager || m_updateManager);
}

void BackgroundServices::toggleDeviceManagerEnabled()
{
    if (servicesRunning()) {
        stopAllServices();
    } else {
        startAllServices();
    }
}

void BackgroundServices::userSessionDidBecomeActive()
{
    logServicesEvent(QStringLiteral("userSessionDidBecomeActive(_:)"));
    startAllServices();
}

void BackgroundServices::userSessionDidResignActive()
{
    logServicesEvent(QStringLiteral("userSessionDidResignActive(_:)"));
    stopAllServices();
}

void BackgroundServices::didWake()
{
    logServicesEvent(QStringLiteral("didWake(_:)"));
    // A sleep that was cancelled before the lights answered: the services are still running.
    cancelSwitchOff();
    startAllServices();
}

void BackgroundServices::willSleep()
{
    logServicesEvent(QStringLiteral("willSleep(_:)"));
    turnAllDevicesOff(QStringLiteral("system sleep"), [this] { stopAllServices(); });
}

void BackgroundServices::willPowerOff()
{
    logServicesEvent(QStringLiteral("willPowerOff(_:)"));
    turnAllDevicesOff(QStringLiteral("log out or power off"), [this] { m_logind.releaseInhibitor(); });
}

void BackgroundServices::turnAllDevicesOff(const QString& reason, std::function<void()> then)
{
    // Work still parked from an earlier switch-off runs now, because the assignment below would
    // overwrite it and its stop or release would be lost.
    finishSwitchOff();
    if (!m_manager.services().preferences.boolValue(DefaultsKey::turnAllDevicesOffOnSleepOrPowerOff)) {
        if (then) {
            then();
        }
        return;
    }
    public_os_log(
        LogCategory::DeviceInfo, LogLevel::Debug,
        QStringLiteral("%1 DeviceManager will try to power off all devices (%2)").arg(kTurnAllDevicesOff, reason));
    // A no-op rather than nothing, so that isSwitchingOff() holds until the lights have answered.
    m_afterSwitchOff = then ? std::move(then) : [] {};
    m_switchOffBound->start(switchOffBound);
    const quint64 generation = ++m_switchOffGeneration;
    m_manager.turnAllDevicesOff([self = QPointer<BackgroundServices>(this), generation] {
        public_os_log(LogCategory::UserInterface, LogLevel::Debug,
                      QStringLiteral("%1 DeviceManager did turn off all devices").arg(kTurnAllDevicesOff));
        if (self != nullptr && self->m_switchOffGeneration == generation) {
            self->finishSwitchOff();
        }
    });
}

void BackgroundServices::finishSwitchOff()
{
    m_switchOffBound->stop();
    ++m_switchOffGeneration;
    // Emptied before it is run, so isSwitchingOff() is already false inside it and a nested call
    // cannot run it twice.
    if (const std::function<void()> then = std::exchange(m_afterSwitchOff, {})) {
        then();
    }
}

void BackgroundServices::cancelSwitchOff()
{
    // Lights already asked to go off are not called back; only the follow-up is forgotten, and the
    // raised counter silences their confirmation.
    m_switchOffBound->stop();
    ++m_switchOffGeneration;
    m_afterSwitchOff = {};
}

void BackgroundServices::sessionActiveChanged(bool active)
{
    const std::optional<bool> before = std::exchange(m_sessionActive, active);
    // The services started at launch: an active session learnt for the first time changes nothing.
    if (!before && active) {
        return;
    }
    // A first report of an inactive session does get here, and stops what the launch started.
    if (active) {
        userSessionDidBecomeActive();
    } else {
        userSessionDidResignActive();
    }
}

void BackgroundServices::prepareForShutdown(bool start)
{
    if (start) {
        willPowerOff();
        return;
    }
    // The shutdown was cancelled: the lock stands again for the next one.
    cancelSwitchOff();
    // The work parked by willPowerOff() may have released the lock already. Services stopped in
    // the meantime, as in a session switched away, hold none and must not take one here.
    if (m_manager.isStarted()) {
        m_logind.takeInhibitor();
    }
}
